// Closing what the user has open on top of the main window.
#include "lumo/CKeyboardTips.h"
#include "lumo/MDialog.h"
#include "lumo/MenuWnd.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "shell/OwnPopups.h"
#include "shell/Prompts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Lumo;
constexpr UINT kPoke = WM_USER + 50;
constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE;

// Runs the next step when poked, from whichever modal loop is running.
class MainWindow : public MDialog {
public:
    std::function<void()> next;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPoke) {
            if (auto step = std::exchange(next, nullptr))
                step();
            return 0;
        }
        return MDialog::OnWindowMessage(message, wParam, lParam);
    }
};

} // namespace

// A page dialog with a question inside it, a menu and the key tip: the question ends declined,
// the dialog ends, the menu is freed and the tip hidden; the main window stays.
TEST(OwnPopups, CloseEveryDialogAndPopUpAboveTheMainWindow)
{
    MainWindow main;
    ASSERT_TRUE(main.Create(HWND{}, L"main", kStyle, 0, Rect(0, 0, 400, 300)));
    MDialog page;
    ASSERT_TRUE(page.Create(main.GetSafeHwnd(), L"CustomKeyDlg", kStyle, 0, Rect(0, 0, 200, 100)));
    CKeyboardTips tip;
    HWND menu{};
    int answer = -1;
    main.next = [&] {
        main.next = [&] {
            auto* owned = new MenuWnd(&main); // deletes itself once closed
            ASSERT_EQ(owned->Create(main.GetSafeHwnd(), Point(10, 10), WM_USER + 1), 1);
            owned->AddMenu(L"item", 1);
            menu = owned->GetSafeHwnd();
            ASSERT_TRUE(tip.CreateTip(main.GetSafeHwnd()));
            tip.ShowWindow(SW_SHOWNOACTIVATE);
            ASSERT_TRUE(tip.IsWindowVisible());
            keystead::shell::CloseOwnPopups(main.GetSafeHwnd());
        };
        main.PostMessageW(kPoke);
        answer = keystead::shell::ShowMessageBox(L"Go on?", &main, L"Question", 4);
    };
    main.PostMessageW(kPoke);
    EXPECT_EQ(page.ShowModal(), 0);
    EXPECT_EQ(answer, 2) << "a question closed from outside counts as declined";
    PumpMessages();
    EXPECT_FALSE(IsWindow(menu));
    EXPECT_FALSE(tip.IsWindowVisible());
    EXPECT_TRUE(IsWindow(main.GetSafeHwnd()));
    tip.DestroyWindow();
    main.DestroyWindow();
}
