// The wait indicator of uploads when a second upload asks for it while the first one's dialog
// still runs (the worker enables the window again before it closes the dialog).
#include "lumo/MDialog.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "shell/Prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Lumo::UINT kSecondUpload = Lumo::WM_USER + 50;
constexpr Lumo::UINT kWorkerDone = Lumo::WM_USER + 51;

// The main window: a second upload arrives while the indicator's loop runs, and the worker's
// close comes after it.
class UploadingWindow : public Lumo::MDialog {
public:
    keystead::shell::WaitIndicator wait;
    std::vector<std::string> events;

    Lumo::LRESULT OnWindowMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam) override
    {
        if (message == kSecondUpload) {
            Lumo::PostMessageW(GetSafeHwnd(), kWorkerDone, 0, 0);
            wait.Show(this);
            events.push_back("second shown");
            return 0;
        }
        if (message == kWorkerDone) {
            events.push_back("worker done");
            wait.End();
            return 0;
        }
        return MDialog::OnWindowMessage(message, wParam, lParam);
    }
};

TEST(WaitIndicatorTest, SecondShowWhileOneRunsReturnsAtOnceAndTheRunningOneEnds)
{
    UploadingWindow window;
    ASSERT_TRUE(window.Create(Lumo::HWND{}, L"uploads", Lumo::WS_POPUP, 0, Lumo::Rect(0, 0, 300, 300)));
    Lumo::PostMessageW(window.GetSafeHwnd(), kSecondUpload, 0, 0);
    window.wait.Show(&window); // returns once the worker's close has come
    EXPECT_EQ(window.events, (std::vector<std::string>{"second shown", "worker done"}));
    window.DestroyWindow();
}

} // namespace
