/*
 * Closes or hides every window the user may have open over the main window, going by window
 * titles. Every modal window except the main one is sent WM_CLOSE, and one titled "MessageBox"
 * gets kDeclined as its WPARAM. Menus and drop-down lists are closed, and key tips are only
 * hidden. Messages are posted, so nothing here waits for a window to go.
 */
#include "shell/OwnPopups.h"

#include "lumo/MWindow.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"

namespace keystead::shell {

namespace {
// The WPARAM that closes a message box as declined; every other modal window gets 0.
constexpr Lumo::WPARAM kDeclined = 2;
} // namespace

void CloseOwnPopups(Lumo::HWND mainWindow)
{
    for (const Lumo::HWND dialog : Lumo::ModalWindows()) {
        // The main window can appear among the modal windows, and closing it would end the
        // program.
        if (dialog == mainWindow)
            continue;
        const Lumo::MWindow* window = Lumo::MWindow::FromHandle(dialog);
        const bool question = window && window->GetWindowTextW() == L"MessageBox";
        Lumo::PostMessageW(dialog, Lumo::WM_CLOSE, question ? kDeclined : 0, 0);
    }
    for (const wchar_t* popup : {L"Menu Window", L"ComboBoxWnd"})
        for (const Lumo::HWND hwnd : Lumo::FindWindowsByTitle(popup))
            Lumo::PostMessageW(hwnd, Lumo::WM_CLOSE, 0, 0);
    for (const Lumo::HWND hwnd : Lumo::FindWindowsByTitle(L"KeyboardTip Window"))
        if (Lumo::MWindow* tip = Lumo::MWindow::FromHandle(hwnd))
            tip->ShowWindow(Lumo::SW_HIDE);
}

} // namespace keystead::shell
