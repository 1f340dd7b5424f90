#pragma once
#include "base/Page.h"
#include "base/SessionState.h"
#include "keys/KeyAssignment.h"
#include "keys/PagePrompts.h"
#include "profiles/ProfileHost.h"

#include <memory>
#include <string>

namespace keystead::base { class ItemListView; }
namespace keystead::store { class DataStore; }

namespace keystead::devicedesc {
class LayoutPicture;
}
namespace keystead::profiles {
class ProfileManager;
}
namespace keystead::profiles {
class ExchangeCommands;
}

namespace Lumo {
class MControl;
class MDialog;
class DListBox;
class KeyboardCtrl;
class KeyFuncControl;
} // namespace Lumo

namespace platform {
class FileDialog;
}

namespace keystead::keys {

// What the key page needs from the main window besides the prompts.
class KeyPageHost : public PagePrompts {
public:
    // Worker task 6 (upload the current profile to the keyboard) behind the wait dialog.
    virtual void QueueProfileUpload() = 0;
    // Shows a dialog of the page modally over the main window; returns its result.
    virtual int RunModal(Lumo::MDialog& dialog) = 0;
};

// The key assignment page: the profile list with its five buttons, the keyboard picture with its
// key menu, and the function picker. Every change is stored at once and handed to the software
// key execution through `keyTable`.
class KeyPage : public base::Page, private profiles::ProfileHost {
public:
    // Control ids.
    static constexpr Lumo::UINT kProfilePanel = 59;
    static constexpr Lumo::UINT kAddProfile = 60;
    static constexpr Lumo::UINT kDeleteProfile = 61;
    static constexpr Lumo::UINT kRenameProfile = 62;
    static constexpr Lumo::UINT kImportProfile = 63;
    static constexpr Lumo::UINT kExportProfile = 64;
    static constexpr Lumo::UINT kListPanel = 65;
    static constexpr Lumo::UINT kProfileList = 66;
    static constexpr Lumo::UINT kPicture = 67;
    static constexpr Lumo::UINT kPicker = 69;
    // The key menu's message to the main window (lParam: the command) and its commands.
    static constexpr Lumo::UINT kKeyMenuMessage = 1825;
    static constexpr int kRestoreCommand = 606;
    static constexpr int kDisableCommand = 607;
    static constexpr int kMacroCommand = 608;
    static constexpr int kShortcutCommand = 609;
    static constexpr int kLaunchCommand = 610;
    static constexpr int kWebCommand = 611;
    static constexpr int kTextCommand = 612;
    static constexpr int kProfileCommand = 613;

    // `window` owns the key menu and the custom key dialog; `macroList` is the macro page's list,
    // which an import appends to; the profile list keeps the current profile in `session`.
    KeyPage(Lumo::MDialog& window, store::DataStore& store, base::SessionState& session, KeyPageHost& host,
            KeyTableSink& keyTable, platform::FileDialog& files, base::ItemListView& macroList);
    ~KeyPage() override;

    // base::Page
    void Create(Lumo::MTabLayout& container, Lumo::Rect client) override;
    void Layout(Lumo::Rect client) override;
    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    void ApplyLanguage() override;
    void OnSelected() override;
    // The profile list again from the store (the worker's page refresh, a factory reset).
    void Reload() override { LoadProfileList(); }
    // Message 1825 of the key menu.
    bool OnPageMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam) override;

    // A command of the key menu.
    void OnKeyMenuCommand(int command);
    // Worker task 5 and the factory reset: reads the profiles (creating the defaults of an empty
    // store), shows them and activates the one marked active.
    void LoadProfileList();
    // Hands the current profile's key table to the software key execution (after task 5).
    void ApplyKeyTable() override;
    // The current profile's keys on the picture again (a macro they play changed or went).
    void ShowKeyAssignments();
    // Makes a profile current as choosing it in the profile list does (a key's profile switch);
    // false when the list holds no such profile.
    bool SwitchProfile(int profileId);
    // The macro page's file buttons: the selected macro of the macro list to a chosen file, and
    // a chosen file's macro appended to that list. Each says what went wrong.
    bool ExportMacro();
    bool ImportMacro();
    // The profile list's rules and the key assignments (null before Create), for the program's
    // remote commands, which act as the page's buttons do.
    profiles::ProfileManager* Profiles();
    KeyAssignments* Assignments();
    int CurrentProfileId() const;
    int CurrentLayer() const;
    int SelectedKey() const { return m_selectedKey; }
    // Where the layout file puts the keyboard picture and its keys; null before Create.
    devicedesc::LayoutPicture* KeyPicture();

    Lumo::DListBox* ProfileList() const { return m_list; }
    Lumo::KeyboardCtrl* Picture() const { return m_picture; }
    Lumo::KeyFuncControl* Picker() const { return m_picker; }
    // The key menu's window while it is open (a handle: the menu deletes itself).
    Lumo::HWND KeyMenuWindow() const { return m_menu; }

private:
    // ProfileHost
    void ShowProfileKeys() override;
    void EnableKeyPicture(bool enabled) override;
    void QueueProfileUpload() override;
    int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) override;
    void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) override;
    std::map<int, std::wstring> ModelKeys() override;

    void OnPictureClick(bool right);
    void OnPickerChoice();
    void OpenKeyMenu();
    void OpenCustomKeyDialog(int mode);
    void ShowUnassignableKey();
    void FillPicker();

    Lumo::MDialog& m_window;
    store::DataStore& m_store;
    base::SessionState& m_session;
    KeyPageHost& m_host;
    KeyTableSink& m_keyTable;
    platform::FileDialog& m_files;
    base::ItemListView& m_macroList;

    Lumo::MControl* Control(Lumo::UINT id) const;

    Lumo::MTabLayout* m_container = nullptr;
    Lumo::DListBox* m_list = nullptr;
    Lumo::KeyboardCtrl* m_picture = nullptr;
    Lumo::KeyFuncControl* m_picker = nullptr;
    struct Parts; // the adapters and models over the controls, made once they exist
    std::unique_ptr<Parts> m_parts;
    int m_selectedKey = 0;
    Lumo::HWND m_menu;
};

} // namespace keystead::keys
