#pragma once
#include "lumo/MDialog.h"

class DataStore;

namespace Lumo {
class MComboBox;
}

namespace keystead::keys {

class PagePrompts;

// The modal dialog in which one key of a profile gets a macro (mode 3) or a system shortcut
// (mode 7). It stores the assignment itself and ends with OK; closing it changes nothing.
class CustomKeyDlg : public Lumo::MDialog {
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 360;
    static constexpr int kMacroMode = 3;
    static constexpr int kShortcutMode = 7;

    // Control ids.
    static constexpr Lumo::UINT kBackground = 30;
    static constexpr Lumo::UINT kTitle = 31;
    static constexpr Lumo::UINT kClose = 32;
    static constexpr Lumo::UINT kPanel = 33;
    static constexpr Lumo::UINT kKeyName = 34;
    static constexpr Lumo::UINT kModeLabel = 35;
    static constexpr Lumo::UINT kModeList = 36;
    static constexpr Lumo::UINT kValueList = 37;
    static constexpr Lumo::UINT kKeyField = 38;
    static constexpr Lumo::UINT kShift = 39; // 39 to 42: Shift, Ctrl, Win, Alt
    static constexpr Lumo::UINT kOpenFile = 43;
    static constexpr Lumo::UINT kConfirm = 44;

    // Any mode other than 3 is shown as 7.
    CustomKeyDlg(int keyCode, int profile, int mode, DataStore& store, PagePrompts& prompts);
    ~CustomKeyDlg() override;

    // Creates the window centred on `owner` (its size is fixed).
    Lumo::HWND Open(Lumo::MWindow& owner);

    int OnInitDialog() override;
    void InitUI(Lumo::Rect client) override;
    void UISize(Lumo::Rect client) override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    const wchar_t* GetWindowClassName() const override { return L"CustomKeyDlg"; }

    // Fills the value list for the mode list's current mode.
    void ShowModeControls();
    // Stores the chosen macro or shortcut and closes with OK; a macro without events is refused.
    void ConfirmCustomKey();

private:
    Lumo::MComboBox* Combo(Lumo::UINT id);

    int m_keyCode;
    int m_profile;
    int m_mode;
    DataStore& m_store;
    PagePrompts& m_prompts;
};

} // namespace keystead::keys
