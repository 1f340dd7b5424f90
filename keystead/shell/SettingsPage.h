#pragma once
#include "base/Page.h"

#include <string>
#include <vector>

namespace Lumo {
class CArea;
class CCheckButton;
class MButton;
class MComboBox;
class MText;
class UpgradeButton;
} // namespace Lumo

// The settings page: language, start with the desktop session, restore of defaults and the
// software and firmware update buttons.
namespace keystead::shell {

// What the settings page asks of the program around it.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    // Every text of the main window and its pages again (after a language change).
    virtual void ApplyLanguageEverywhere() = 0;
    // The two-button (twoButtons) or one-button message box with language texts; its result
    // (2 for the second button or a box closed from outside).
    virtual int AskUser(int captionText, int messageText, bool twoButtons) = 0;
    // Deletes the keyboard's database, opens a fresh one, hands the default key table to the
    // software key execution and queues the keyboard's factory reset. False without a model.
    virtual bool RestoreKeyboardDefaults() = 0;
    virtual void QueueTask(int task) = 0;
    // The lighting SDK server on or off, remembered for the next start; false when it could not
    // be started.
    virtual bool SetSdkServer(bool on) = 0;
    virtual bool SdkServerOn() const = 0;
};

// One language file of the language folder.
struct LanguageEntry {
    int id = 0;
    std::wstring name;
};
// Every "<id>.lan" of the folder, by id; the name is the file's own text 0 (else the id).
std::vector<LanguageEntry> ListLanguageFiles(const std::wstring& folder);

class SettingsPage : public base::Page {
public:
    static constexpr Lumo::UINT kPanel = 244;
    static constexpr Lumo::UINT kLanguageLabel = 245;
    static constexpr Lumo::UINT kLanguageList = 246;
    static constexpr Lumo::UINT kAutostart = 247;
    static constexpr Lumo::UINT kRestoreDefaults = 249;
    static constexpr Lumo::UINT kSoftwareUpdate = 250;
    static constexpr Lumo::UINT kFirmwareUpdate = 251;
    static constexpr Lumo::UINT kSdkServer = 252;

    explicit SettingsPage(SettingsHost& host) : m_host(host) {}

    void Create(Lumo::MTabLayout& container, Lumo::Rect client) override;
    void Layout(Lumo::Rect client) override;
    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    void ApplyLanguage() override;
    void OnSelected() override {}

    // The update check's findings: a badge on the buttons.
    void SetSoftwareUpdateAvailable(bool available);
    void SetFirmwareUpdateAvailable(bool available);
    // Shown only when the model has a firmware update.
    void ShowFirmwareButton(bool show);
    // The download's progress (percent, 0 to 100) on the button of the download; 0 restores
    // the button's title.
    void SetDownloadProgress(bool firmware, int percent);
    // Shown for the keyboard families that offer it.
    void ShowRestoreDefaults(bool show);
    // The lighting SDK server's box ticked or not.
    void ShowSdkServerOn(bool on);

private:
    void OnLanguageChosen();
    void OnAutostartClicked();
    void OnSdkServerClicked();
    void OnRestoreDefaults();
    void SelectLanguage(int id);
    void FillLanguages();

    SettingsHost& m_host;
    Lumo::CArea* m_panel = nullptr;
    Lumo::MText* m_label = nullptr;
    Lumo::MComboBox* m_languages = nullptr;
    Lumo::CCheckButton* m_autostart = nullptr;
    Lumo::CCheckButton* m_sdkServer = nullptr;
    Lumo::MButton* m_restore = nullptr;
    Lumo::UpgradeButton* m_software = nullptr;
    Lumo::UpgradeButton* m_firmware = nullptr;
    int m_softwarePercent = 0;
    int m_firmwarePercent = 0;
};

} // namespace keystead::shell
