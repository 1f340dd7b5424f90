#pragma once
#include "lumo/MDialog.h"

#include <memory>
#include <string>

namespace Lumo {
class CRadioButton;
}

// The program's prompt dialogs: the message box, the wait indicator and the close behaviour
// question. Every one is a skinned modal window whose title other parts of the program use
// to find it (CloseOwnPopups closes them).
namespace keystead::shell {

class CUIMessageBox : public Lumo::MDialog {
public:
    CUIMessageBox(std::wstring caption, std::wstring message, int style);
    void InitUI(Lumo::Rect client) override;
    int OnInitDialog() override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;

private:
    std::wstring m_caption;
    std::wstring m_message;
    int m_style;
};

class WaitDlg : public Lumo::MDialog {
public:
    void InitUI(Lumo::Rect client) override;
    int OnInitDialog() override;
};

class CloseWindowTipDlg : public Lumo::MDialog {
public:
    void InitUI(Lumo::Rect client) override;
    int OnInitDialog() override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;

private:
    Lumo::CRadioButton* m_hide = nullptr;
    Lumo::CRadioButton* m_exit = nullptr;
};

// Style 0: one button (text 20); style 4: two buttons (texts 23 and 25). Result 1 for the
// first button, 2 for the second or when the box was closed from outside (WM_CLOSE, 2).
int ShowMessageBox(const std::wstring& message, Lumo::MWindow* owner, const std::wstring& caption, int style);
// The same with language texts.
int ShowMessageBoxTexts(int messageText, Lumo::MWindow* owner, int captionText, int style);
// Asks how the close button behaves and stores the answer in "exit_mode".
void ShowCloseBehaviourDialog(Lumo::MWindow* owner);
// The virtual device is missing and could not be brought up.
void ShowDriverError(Lumo::MWindow* owner);

// The wait indicator of an upload. Show runs it modally; End closes it from any thread, also
// before its window exists (it then closes as soon as it opens) or after it has gone.
class WaitIndicator {
public:
    // Replaces the previous dialog (whose loop has ended) and runs a new one. Called again
    // while one runs (from within its loop: the worker enables the window again before it
    // closes the dialog), it returns at once: the running one stands for both uploads.
    void Show(Lumo::MWindow* owner);
    void End();

private:
    std::mutex m_lock;
    std::unique_ptr<WaitDlg> m_dialog;
    bool m_running = false; // the window's thread only
};

// Mouse input posted to `window` (by another program) while a dialog runs modally over it goes
// to the innermost dialog, at the same place on the screen, as the desktop's own input would:
// the window under a modal dialog takes none. True when it was passed on.
bool PassInputToOpenPrompt(Lumo::MWindow& window, Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam);

} // namespace keystead::shell
