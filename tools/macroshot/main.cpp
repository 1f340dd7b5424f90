// keystead_macroshot <language id> <out.png>: the main window on its macro page, with a macro
// recorded through the window's own key messages (in the recorded-delays mode, on a made-up
// clock) and a second one empty. Writes the window's picture once it has been shown.
#include "base/Language.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "lumo/Notifications.h"
#include "macros/MacroPage.h"
#include "platform/text/TextCodec.h"
#include "shell/KeyboardDlg.h"
#include "store/DataStore.h"

#include <cstdio>
#include <cstdlib>

namespace {
using namespace Lumo;
using keystead::macros::MacroPage;

constexpr UINT kCloseTimer = 1;
constexpr int kMacroTab = 2;

// Nothing around the page to tell: no key execution, no file chooser, tabs left as they are.
struct QuietHost : keystead::macros::MacroPageHost {
    void KeyTableChanged() override {}
    void EnablePageTabs(bool) override {}
    void CaptureKeyboard(bool) override {}
    int ShowMessageBox(const std::wstring&, const std::wstring&, int) override { return 1; }
    void ExportMacro() override {}
    bool ImportMacro() override { return false; }
};

class ShotWindow : public keystead::shell::KeyboardDlg {
public:
    std::wstring shotPath;
    MacroPage* page = nullptr;
    int64_t now = 1000;

    int OnInitDialog() override
    {
        KeyboardDlg::OnInitDialog();
        SelectTab(kMacroTab);
        Record();
        SetTimer(kCloseTimer, 1500);
        return 1;
    }

    void OnTimer(UINT id) override
    {
        if (id != kCloseTimer)
            return;
        KillTimer(kCloseTimer);
        m_pm.Compose(GetClientRect());
        if (const Canvas* picture = m_pm.GetBackBuffer(); picture && !shotPath.empty())
            MRender::SaveBitmapToFile(*picture, shotPath);
        DoOK();
    }

private:
    // Shift+H, I, Enter with a typist's pauses: (virtual key, SDL scancode, press, milliseconds).
    void Record()
    {
        struct Step {
            UINT vk;
            int scancode;
            bool down;
            int at;
        } steps[] = {
            {0xA0, 225, true, 0}, {'H', 11, true, 180}, {'H', 11, false, 260}, {0xA0, 225, false, 330},
            {'I', 12, true, 520}, {'I', 12, false, 610}, {0x0D, 40, true, 1240}, {0x0D, 40, false, 1315},
        };
        page->OnControlMessage(MacroPage::kStartRecording, MN_CLICK, 0, 0);
        for (const Step& s : steps) {
            now = 5000 + s.at;
            page->OnPageMessage(s.down ? WM_KEYDOWN : WM_KEYUP, s.vk, LPARAM(1 | (s.scancode << 16)));
        }
        page->OnControlMessage(MacroPage::kStopRecording, MN_CLICK, 0, 0);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <language id> <out.png>\n", argv[0]);
        return 2;
    }
    SetLanguageFolder(Manager::GetModuleFolder() + L"language/");
    SetCurrentLanguageId(std::atoi(argv[1]));
    DataStore store;
    if (!store.OpenDatabaseFile(L":memory:"))
        return 1;
    store.AddMacro(L"Macro 1");
    store.AddMacro(L"Macro 2");
    ShotWindow window;
    QuietHost host;
    window.shotPath = platform::FromUtf8(argv[2]);
    auto page = std::make_unique<MacroPage>(store, host, [&window] { return window.now; });
    window.page = page.get();
    window.SetPage(kMacroTab, std::move(page));
    if (!window.Create(HWND{}, L"Keystead", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                       Rect(0, 0, ShotWindow::kWidth, ShotWindow::kHeight))) {
        std::fprintf(stderr, "macroshot: no display\n");
        return 1;
    }
    window.CenterWindow();
    return window.ShowModal(SW_SHOWNORMAL) == IDOK ? 0 : 1;
}
