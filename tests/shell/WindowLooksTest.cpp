// What the main window and the message box show, probed in their composed pictures: the page
// heading over the settings page's panel, the connection icon when the shown model has no
// interface, and a message of several lines inside the box.
#include "lumo/MPicture.h"
#include "lumo/MText.h"
#include "lumo/MessageLoop.h"
#include "shell/KeyboardDlg.h"
#include "shell/Prompts.h"
#include "shell/SettingsPage.h"
#include "shell/ShellIds.h"
#include "support/TestEnvironment.h"
#include "support/TestLanguage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using keystead::shell::KeyboardDlg;
using Lumo::Rect;
namespace Ids = keystead::shell::Ids;

[[maybe_unused]] const bool kHeadless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

// The main window with its settings page, without what its start sets going (worker, tray,
// sound capture, devices).
class BareWindow : public KeyboardDlg {
public:
    BareWindow() { SetPage(4, std::make_unique<keystead::shell::SettingsPage>(*this)); }
    int OnInitDialog() override { return Lumo::MDialog::OnInitDialog(); }
};

int Brightness(std::uint32_t argb) { return std::max({argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF}); }

// The brightest pixel of the rectangle.
int Brightest(const Lumo::Canvas& picture, Rect r)
{
    int brightest = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            brightest = std::max(brightest, Brightness(picture.GetPixel(x, y)));
    return brightest;
}

const Lumo::Canvas& Compose(Lumo::MDialog& window)
{
    window.Invalidate();
    Lumo::PumpMessages();
    window.GetPaintManager().Compose(window.GetClientRect());
    return *window.GetPaintManager().GetBackBuffer();
}

class WindowLooksTest : public ::testing::Test {
protected:
    testenv::FreshUser m_user;
    testenv::ScopedLanguage m_language{1033, "53=Lighting\n56=Settings\n"};
};

TEST_F(WindowLooksTest, PageHeadingIsDrawnOverTheSettingsPanelAndLeftOutOnTheLightingPage)
{
    BareWindow window;
    ASSERT_TRUE(window.Create(Lumo::HWND{}, L"Keystead", Lumo::WS_POPUP, 0,
                              Rect(0, 0, KeyboardDlg::kWidth, KeyboardDlg::kHeight)));
    window.ShowTabStrip(true);
    window.SelectTab(4);
    ASSERT_EQ(window.PageTitle()->GetTitle(), L"Settings");
    // White text: under the panel's translucent colour it would be dimmed to grey.
    EXPECT_GE(Brightest(Compose(window), Rect(130, 60, 230, 96)), 0xF0);

    window.SelectTab(3);
    EXPECT_FALSE(window.PageTitle()->IsVisible()) << "the keyboard picture stands where the heading would";
    EXPECT_FALSE(window.GetControl(Ids::PageIcon)->IsVisible());
    window.SelectTab(4);
    EXPECT_TRUE(window.PageTitle()->IsVisible());
    window.DestroyWindow();
}

TEST_F(WindowLooksTest, ConnectionIconShowsOnlyAKnownMode)
{
    BareWindow window;
    ASSERT_TRUE(window.Create(Lumo::HWND{}, L"Keystead", Lumo::WS_POPUP, 0,
                              Rect(0, 0, KeyboardDlg::kWidth, KeyboardDlg::kHeight)));
    auto* icon = static_cast<Lumo::MPicture*>(window.GetControl(Ids::ModeIcon));
    const struct {
        int mode;
        const wchar_t* picture; // null: no icon
    } cases[] = {{0, L"icon/mode_usb.png"}, {-1, nullptr} /* another model's keyboard is plugged in */,
                 {1, L"icon/mode_24g.png"}, {2, L"icon/mode_bt.png"}};
    for (const auto& c : cases) {
        window.SetConnectionMode(c.mode);
        EXPECT_EQ(icon->IsVisible() != 0, c.picture != nullptr) << c.mode;
        if (c.picture)
            EXPECT_EQ(icon->GetImagePath(), c.picture) << c.mode;
    }
    window.DestroyWindow();
}

TEST_F(WindowLooksTest, MessageOfFourLinesFitsBetweenCaptionAndButtons)
{
    const std::wstring message = L"Restore every setting to its default? The profiles, the macros and the "
                                 L"lighting of this keyboard are deleted and the keyboard is reset to its "
                                 L"factory state, which cannot be undone.";
    keystead::shell::CUIMessageBox box(L"", message, 0);
    ASSERT_TRUE(box.Create(Lumo::HWND{}, L"MessageBox", Lumo::WS_POPUP, Lumo::WS_EX_TOOLWINDOW, Rect(0, 0, 380, 200)));
    const Lumo::Canvas& picture = Compose(box);
    // Rows with text between the caption (to 40) and the buttons (from 160).
    int first = -1, last = -1;
    for (int y = 41; y < 160; ++y)
        if (Brightest(picture, Rect(20, y, 360, y + 1)) > 0xC0) {
            first = first < 0 ? y : first;
            last = y;
        }
    ASSERT_GE(first, 0);
    EXPECT_GE(last - first, 4 * 16) << "four lines of 16-pixel text, not a 60-pixel band of them";
    EXPECT_GT(first, 44) << "the first line starts inside the room, not cut at its top";
    EXPECT_LT(last, 155) << "the last line ends inside the room, not cut at its bottom";
    box.DestroyWindow();
}

} // namespace
