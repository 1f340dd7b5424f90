#pragma once
#include "lumo/MDialog.h"

namespace keystead::store { class DataStore; }

namespace Lumo {
class MComboBox;
class MEdit;
}

namespace platform {
class FileDialog;
}

namespace keystead::keys {

class PagePrompts;

// The modal dialog in which one key of a profile gets a macro (mode 3), a system shortcut (7), a
// program to launch (8), a web page to open (9), a text to type (10) or a profile to switch to
// (11). It stores the assignment itself and ends with OK; closing it changes nothing.
class CustomKeyDlg : public Lumo::MDialog {
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 360;
    static constexpr int kMacroMode = 3;
    static constexpr int kShortcutMode = 7;
    static constexpr int kLaunchMode = 8;
    static constexpr int kWebMode = 9;
    static constexpr int kTextMode = 10;
    static constexpr int kProfileMode = 11;
    // Language texts of the modes without a key tip label and of refused entries.
    static constexpr int kSwitchProfileText = 213;
    static constexpr int kEmptyEntryText = 214;
    static constexpr int kLongEntryText = 215;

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

    // Any other mode is shown as 7. `files` is the chooser behind the launch mode's browse button.
    CustomKeyDlg(int keyCode, int profile, int mode, store::DataStore& store, PagePrompts& prompts, platform::FileDialog& files);
    ~CustomKeyDlg() override;

    // Creates the window centred on `owner` (its size is fixed).
    Lumo::HWND Open(Lumo::MWindow& owner);

    int OnInitDialog() override;
    void InitUI(Lumo::Rect client) override;
    void UISize(Lumo::Rect client) override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    const wchar_t* GetWindowClassName() const override { return L"CustomKeyDlg"; }

    // Shows the controls of the mode list's current mode and fills its value list.
    void ShowModeControls();
    // Stores the chosen function and closes with OK; a macro without events, an empty entry and
    // one too long are refused with a message.
    void ConfirmCustomKey();

private:
    Lumo::MComboBox* Combo(Lumo::UINT id);
    Lumo::MEdit* Field();
    void FillProfiles(Lumo::MComboBox& values);
    // Launch mode: a file chosen through the desktop's chooser goes into the field.
    void BrowseForProgram();
    // Kinds 8 to 11: the key data row and the assignment pointing at it.
    void ConfirmKeyData(int mode);

    int m_keyCode;
    int m_profile;
    int m_mode;
    store::DataStore& m_store;
    PagePrompts& m_prompts;
    platform::FileDialog& m_files;
};

} // namespace keystead::keys
