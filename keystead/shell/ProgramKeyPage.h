#pragma once
#include "keys/KeyAssignment.h"
#include "base/SessionState.h"
#include "keys/KeyPage.h"

#include <functional>
#include <memory>
#include <string>

namespace keystead::base { class ItemListView; }

namespace keystead::shell { class ProgramSoftKeys; }

namespace platform {
class FileDialog;
}

// The key page as the running program has it: on the loaded model's store, its key table
// handed to the program's software key execution, exchange files through the desktop's file
// chooser, and its prompts through the window's message box.
namespace keystead::shell {

class ProgramKeyPage : private keys::KeyPageHost, private keys::KeyTableSink {
public:
    using MessageBoxFunction = std::function<int(const std::wstring& message, const std::wstring& caption, int style)>;
    // Uploads the current profile's key assignments to the keyboard behind the wait dialog.
    using UploadFunction = std::function<void()>;

    ProgramKeyPage(Lumo::MDialog& window, base::SessionState& session, ProgramSoftKeys& softKeys,
        MessageBoxFunction showMessageBox, UploadFunction uploadProfile);
    ~ProgramKeyPage() override;

    // The page for the window, its imports appending macros to `macroList` (the macro page's);
    // this object must outlive it.
    std::unique_ptr<keys::KeyPage> MakePage(base::ItemListView& macroList);
    // Once the window exists: the default model's layout on the picture, the profile list, and
    // the active profile's key table.
    void Load(const std::wstring& configPath);
    // The same for the model picked in the device list, once the store holds its database.
    void LoadModel(const std::wstring& configPath, int deviceType);
    // The macro page's file buttons, through the key page's exchange dialogs.
    void ExportMacro();
    bool ImportMacro();
    // A macro changed or went: the keys show it again and the execution takes the key table.
    void MacrosChanged();
    // A key's profile switch: the profile becomes current as if chosen in the list.
    void SwitchProfile(int profileId);
    keys::KeyPage* Page() const { return m_page; }
    // Told each time a profile's key table goes to the software key execution (an activation or
    // a changed assignment); on the window's thread.
    void SetKeyTableListener(std::function<void(int profile)> listener) { m_keyTableListener = std::move(listener); }

private:
    // KeyPageHost
    int ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style) override;
    void ShowSystemMessage(const std::wstring& message, const std::wstring& caption) override;
    void QueueProfileUpload() override;
    int RunModal(Lumo::MDialog& dialog) override;
    // KeyTableSink
    void RefreshKeyTable(int profile, const std::vector<store::KeyMacroData>& assignments) override;

    Lumo::MDialog& m_window;
    base::SessionState& m_session;
    ProgramSoftKeys& m_softKeys;
    MessageBoxFunction m_showMessageBox;
    UploadFunction m_uploadProfile;
    std::unique_ptr<platform::FileDialog> m_files;
    keys::KeyPage* m_page = nullptr;
    std::function<void(int)> m_keyTableListener;
};

} // namespace keystead::shell
