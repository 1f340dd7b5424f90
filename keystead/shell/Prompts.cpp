/*
 * Builds the program's skinned modal prompts and runs them. Each prompt is created at a fixed or
 * computed size over the bk_prompt.png or grey background, made topmost when its dialog
 * initialises, run through RunLogged so the UI log notes its opening and closing, and destroyed
 * once its modal loop returns. The message box and the close question share the button ids below,
 * so their OnMessage handlers dispatch on the same numbers. The wait indicator keeps its dialog
 * behind a mutex so End can reach it from another thread. PassInputToOpenPrompt forwards mouse
 * input from a window to the innermost modal prompt above it.
 */
#include "shell/Prompts.h"

#include <algorithm>

#include "lumo/CCheckButton.h"
#include "lumo/MButton.h"
#include "lumo/MPicture.h"
#include "lumo/MText.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "lumo/Notifications.h"
#include "base/Language.h"
#include "shell/Settings.h"
#include "shell/UiLog.h"

using keystead::base::GetLanguageText;

namespace keystead::shell {

using Lumo::Rect;
using Lumo::UINT;

namespace {

constexpr Lumo::DWORD kStyle =
    Lumo::WS_POPUP | Lumo::WS_VISIBLE | Lumo::WS_CLIPSIBLINGS | Lumo::WS_CLIPCHILDREN;
// Ids of the prompts' buttons: the first closes through DoOK, the second through DoCancel.
constexpr UINT kFirstButton = 33;
constexpr UINT kSecondButton = 34;

// Runs a prompt modally; the UI log notes it, with what it says when that is given, and its end.
int RunLogged(Lumo::MDialog& dialog, int show, const std::wstring& message = {})
{
    // The title is read once, so the opening and closing log lines name the same prompt.
    const std::wstring name = dialog.GetWindowTextW();
    LogUi("prompt", name + (message.empty() ? L"" : L" " + message));
    const int result = dialog.ShowModal(show);
    LogUi("closed", name);
    return result;
}

// The box grows with a message of many lines (a list in a question), up to a height that fits
// any screen; five lines fit the usual height.
int MessageBoxHeight(const std::wstring& message)
{
    // Each newline-separated piece counts as ceil(length / 36) lines, and at least one. Example:
    // "a\nb" is 2 lines, giving 200 + (2 - 5) * 21 = 137, which the clamp raises to 200. Twenty
    // lines give 200 + 15 * 21 = 515, and thirty are capped at 560.
    constexpr int kHeight = 200, kMaxHeight = 560, kLineHeight = 21, kLinesFitting = 5;
    constexpr size_t kCharsPerLine = 36;
    int lines = 0;
    // The loop runs while begin <= size, so an empty message, or the empty piece after a final
    // newline, still counts one line. When find returns npos, end becomes size and begin passes
    // it, which stops the loop.
    for (size_t begin = 0; begin <= message.size();) {
        const size_t end = std::min(message.find(L'\n', begin), message.size());
        lines += std::max<int>(1, int((end - begin + kCharsPerLine - 1) / kCharsPerLine));
        begin = end + 1;
    }
    return std::clamp(kHeight + (lines - kLinesFitting) * kLineHeight, kHeight, kMaxHeight);
}

// With no owner the prompt is created without an owner window.
Lumo::HWND OwnerHandle(Lumo::MWindow* owner) { return owner ? owner->GetSafeHwnd() : Lumo::HWND{}; }

Lumo::MButton* MakeButton(Lumo::MDialog& dialog, UINT id, Rect rect, int text)
{
    // CreateControl returns the base type; the cast holds because the class name asked for is
    // "MButton".
    auto* button = static_cast<Lumo::MButton*>(dialog.CreateControl(L"MButton", id, rect, GetLanguageText(text).c_str()));
    button->SetImage(L"btn_apply.png", 4);
    button->SetFont(nullptr, 14, Lumo::FontStyleRegular);
    return button;
}

// Raises the window above non-topmost windows without moving or resizing it.
void PutOnTop(Lumo::MWindow& window) { window.SetWindowPos(Lumo::HWND_TOPMOST, 0, 0, 0, 0, Lumo::SWP_NOMOVE | Lumo::SWP_NOSIZE); }

} // namespace

CUIMessageBox::CUIMessageBox(std::wstring caption, std::wstring message, int style)
    : m_caption(std::move(caption)), m_message(std::move(message)), m_style(style)
{
}

void CUIMessageBox::InitUI(Rect c)
{
    SetLayeredWindow(1);
    const int w = c.Width(), h = c.Height();
    // The caption takes a band across the top, 20 pixels in from each side.
    auto* caption = static_cast<Lumo::MText*>(CreateControl(L"MText", 31, Rect(20, 15, w - 20, 40), m_caption.c_str()));
    caption->SetFont(nullptr, 16, Lumo::FontStyleRegular);
    caption->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    // Centred on the box's middle as a 60-pixel band would be, but as tall as the room between
    // the caption and the buttons: a message of four or five lines is not cut at both ends.
    auto* message =
        static_cast<Lumo::MText*>(CreateControl(L"MText", 32, Rect(20, 44, w - 20, h - 44), m_message.c_str()));
    message->SetFont(nullptr, 16, Lumo::FontStyleRegular);
    message->EnableMultiLine(1);
    message->EnableVCenter(1);
    message->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    // Style 0 gives one wide button centred at the bottom. Style 4 gives two 100-pixel buttons
    // placed 20 pixels either side of the centre. Any other style creates no button, so the box
    // can then be closed only from outside.
    if (m_style == 0) {
        MakeButton(*this, kFirstButton, Rect(60, h - 40, w - 60, h - 10), 20);
    } else if (m_style == 4) {
        MakeButton(*this, kFirstButton, Rect(w / 2 - 120, h - 40, w / 2 - 20, h - 10), 23);
        MakeButton(*this, kSecondButton, Rect(w / 2 + 20, h - 40, w / 2 + 120, h - 10), 25);
    }
}

int CUIMessageBox::OnInitDialog()
{
    MDialog::OnInitDialog();
    PutOnTop(*this);
    return 1;
}

// Only clicks on the two button ids are handled (1). Everything else returns 0, as unhandled.
int CUIMessageBox::OnMessage(UINT id, UINT code, UINT, Lumo::LPARAM)
{
    if (code != Lumo::MN_CLICK)
        return 0;
    if (id == kFirstButton)
        DoOK();
    else if (id == kSecondButton)
        DoCancel();
    else
        return 0;
    return 1;
}

// The box is always 380 pixels wide, with its height taken from the message. A failed Create
// returns 0, which is neither button's result.
int ShowMessageBox(const std::wstring& message, Lumo::MWindow* owner, const std::wstring& caption, int style)
{
    CUIMessageBox box(caption, message, style);
    box.LoadBKImage(L"bk_prompt.png");
    box.SetBackMode(Lumo::BACK_MODE_NINEGRID, 30);
    if (!box.Create(OwnerHandle(owner), L"MessageBox", kStyle, Lumo::WS_EX_TOOLWINDOW, Rect(0, 0, 380, MessageBoxHeight(message))))
        return 0;
    box.CenterWindow();
    const int result = RunLogged(box, Lumo::SW_SHOWNORMAL, message);
    box.DestroyWindow();
    return result;
}

int ShowMessageBoxTexts(int messageText, Lumo::MWindow* owner, int captionText, int style)
{
    return ShowMessageBox(GetLanguageText(messageText), owner, GetLanguageText(captionText), style);
}

// Fixed English texts, not language texts.
void ShowDriverError(Lumo::MWindow* owner) { ShowMessageBox(L"InstallDriver Error!", owner, L"Install Driver", 0); }

void WaitDlg::InitUI(Rect)
{
    SetLayeredWindow(1);
    // The 100-pixel animation sits inside the 102-pixel window, leaving a one-pixel border.
    auto* picture = static_cast<Lumo::CGifPicture*>(CreateControl(L"CGifPicture", 30, Rect(1, 1, 101, 101)));
    picture->SetImage(L"loading.gif", 1);
    picture->SetRunState(1, 0);
    picture->AddMTimer();
}

int WaitDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    PutOnTop(*this);
    SetMTimer(10);
    // The user can drag the indicator by its body.
    EnableWndDrag(1);
    return 1;
}

// m_running is set only while the modal loop below runs, so a nested call from within that loop
// returns here. The new dialog is swapped in under the lock, so an End on another thread sees
// either the old dialog or the new one. The raw pointer is used after the lock is released; only
// this thread replaces m_dialog.
void WaitIndicator::Show(Lumo::MWindow* owner)
{
    if (m_running)
        return;
    WaitDlg* dialog = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_dialog = std::make_unique<WaitDlg>();
        dialog = m_dialog.get();
    }
    dialog->GetPaintManager().SetBackColor(0x333333, 0x333333);
    // Centred on the owner's window rectangle. Without an owner the indicator sits at the screen
    // origin.
    Rect at = owner ? owner->GetWindowRect() : Rect(0, 0, 102, 102);
    const int x = at.left + (at.Width() - 102) / 2, y = at.top + (at.Height() - 102) / 2;
    if (!dialog->Create(OwnerHandle(owner), L"WaitDlg", kStyle, Lumo::WS_EX_TOOLWINDOW, Rect(x, y, x + 102, y + 102)))
        return;
    m_running = true;
    RunLogged(*dialog, Lumo::SW_SHOW);
    m_running = false;
    dialog->DestroyWindow();
}

// The lock keeps End from racing the swap in Show. With no dialog yet made, End does nothing.
void WaitIndicator::End()
{
    std::lock_guard lock(m_lock);
    if (m_dialog)
        m_dialog->DoOK(); // remembered when the window is not there yet
}

// A 260-pixel title centred at the top, then two radio options. Both options share the group
// "exit_mode", so checking one clears the other.
void CloseWindowTipDlg::InitUI(Rect c)
{
    const int w = c.Width(), h = c.Height();
    auto* title = static_cast<Lumo::MText*>(
        CreateControl(L"MText", 30, Rect(w / 2 - 130, 5, w / 2 + 130, 35), GetLanguageText(170).c_str()));
    title->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER);
    auto makeOption = [this](UINT id, Rect rect, int text) {
        auto* option = static_cast<Lumo::CRadioButton*>(CreateControl(L"CRadioButton", id, rect, GetLanguageText(text).c_str()));
        option->SetImage(L"btn_radiobox.png", 8);
        option->SetGroupName(L"exit_mode");
        return option;
    };
    m_hide = makeOption(31, Rect(30, 60, 355, 90), 171);
    m_exit = makeOption(32, Rect(30, 95, 355, 125), 172);
    m_hide->SetCheck(1);
    MakeButton(*this, kFirstButton, Rect(w - 120, h - 50, w - 20, h - 20), 22);
}

int CloseWindowTipDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    PutOnTop(*this);
    // A stored 2 checks "exit". Anything else (1, 0, missing) checks "hide", overriding the
    // default set in InitUI.
    if (ReadRegistryInt(L"exit_mode") == 2)
        m_exit->SetCheck(1);
    else
        m_hide->SetCheck(1);
    return 1;
}

int CloseWindowTipDlg::OnMessage(UINT id, UINT code, UINT, Lumo::LPARAM)
{
    if (id != kFirstButton || code != Lumo::MN_CLICK)
        return 0;
    // Only this button stores an answer: "1" for hide, "2" for exit. Closing the dialog any other
    // way leaves "exit_mode" as it was.
    WriteRegistryString(L"exit_mode", m_hide->GetCheck() ? L"1" : L"2");
    DoOK();
    return 1;
}

void ShowCloseBehaviourDialog(Lumo::MWindow* owner)
{
    CloseWindowTipDlg dialog;
    dialog.LoadBKImage(L"bk_prompt.png");
    dialog.SetBackMode(Lumo::BACK_MODE_NINEGRID, 30);
    // Unlike the other prompts, this one is created without the tool-window extended style.
    if (!dialog.Create(OwnerHandle(owner), L"CloseWindowTipDlg", kStyle, 0, Rect(0, 0, 360, 200)))
        return;
    dialog.CenterWindow();
    RunLogged(dialog, Lumo::SW_SHOW);
    dialog.DestroyWindow();
}

bool PassInputToOpenPrompt(Lumo::MWindow& window, UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
    // Only messages numbered from WM_MOUSEMOVE through WM_RBUTTONDBLCLK are forwarded.
    if (message < Lumo::WM_MOUSEMOVE || message > Lumo::WM_RBUTTONDBLCLK)
        return false;
    const auto modal = Lumo::ModalWindows();
    // Nothing is forwarded when no dialog runs modally, or when the innermost one is this window
    // itself.
    if (modal.empty() || modal.back() == window.GetSafeHwnd())
        return false;
    Lumo::MWindow* prompt = Lumo::MWindow::FromHandle(modal.back());
    if (!prompt)
        return false;
    // The point goes from this window's client area to screen coordinates and then into the
    // prompt's client area, so it lands on the same screen spot.
    const Lumo::Point at = prompt->ScreenToClient(
        window.ClientToScreen(Lumo::Point{Lumo::GET_X_LPARAM(lParam), Lumo::GET_Y_LPARAM(lParam)}));
    Lumo::PostMessageW(prompt->GetSafeHwnd(), message, wParam, Lumo::MAKELPARAM(at.x, at.y));
    return true;
}

} // namespace keystead::shell
