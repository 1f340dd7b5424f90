// The worker names the page whose data changed by its tab index; the window must hand the
// reload to exactly that page.
#include "base/Page.h"
#include "base/PageIndex.h"
#include "shell/KeyboardDlg.h"

#include <gtest/gtest.h>

namespace {

namespace PageIndex = keystead::base::PageIndex;

class CountingPage : public keystead::base::Page {
public:
    explicit CountingPage(int& reloads) : m_reloads(reloads) {}
    void Create(Lumo::MTabLayout&, Lumo::Rect) override {}
    void Layout(Lumo::Rect) override {}
    bool OnControlMessage(Lumo::UINT, Lumo::UINT, Lumo::UINT, Lumo::LPARAM) override { return false; }
    void ApplyLanguage() override {}
    void OnSelected() override {}
    void Reload() override { ++m_reloads; }

private:
    int& m_reloads;
};

TEST(PageReload, ReachesThePageAtTheIndexAndNoOther)
{
    int reloads[PageIndex::Count] = {};
    keystead::shell::KeyboardDlg window;
    for (int i = PageIndex::Keys; i < PageIndex::Count; ++i)
        window.SetPage(i, std::make_unique<CountingPage>(reloads[i]));

    window.ReloadPage(PageIndex::Macros);
    window.ReloadPage(PageIndex::Lighting);
    window.ReloadPage(PageIndex::Lighting);
    window.ReloadPage(-1); // out of range: nothing
    window.ReloadPage(PageIndex::Count);

    EXPECT_EQ(reloads[PageIndex::Keys], 0);
    EXPECT_EQ(reloads[PageIndex::Macros], 1);
    EXPECT_EQ(reloads[PageIndex::Lighting], 2);
    EXPECT_EQ(reloads[PageIndex::Settings], 0);
}

} // namespace
