#pragma once
#include "base/AudioCaptureStart.h"
#include "base/Page.h"
#include "base/PageIndex.h"
#include "base/SessionState.h"
#include "lumo/MDialog.h"
#include "shell/SessionWindow.h"
#include "shell/SettingsPage.h"

#include <array>
#include <deque>
#include <functional>
#include <vector>
#include <memory>
#include <mutex>

namespace platform {
class TrayIcon;
struct TrayMenuItem;
}

namespace keystead::lighting {
class LiveLighting;
}

namespace Lumo {
class MTabCtrl;
class MTabLayout;
class MText;
class MPicture;
class CImageButton;
class CArea;
} // namespace Lumo

// The program's main window: caption strip with its buttons, the vertical tab strip and one
// page container per tab. Each page is its own class (base::Page); the window only creates,
// lays out and switches them and hands control notifications to the page they belong to.
namespace keystead::shell {

class DeviceSession;
class UpdateSession;
class WaitIndicator;
class HomePage;

class KeyboardDlg : public Lumo::MDialog, public SettingsHost, public SessionWindow {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kPageCount = base::PageIndex::Count;

    KeyboardDlg();
    ~KeyboardDlg() override;

    // Hands over a page object before the window is created (index as in kPageCount's order).
    void SetPage(int index, std::unique_ptr<base::Page> page);

    void InitUI(Lumo::Rect client) override;
    void UISize(Lumo::Rect client) override;
    int OnInitDialog() override;
    int OnMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    Lumo::LRESULT OnWindowMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam) override;
    int OnPaint() override;

    // The start of the software key execution (false: the virtual device is missing), its key
    // table refresh, what the exit routine releases and the run of a key data row (the program,
    // web address and text functions); set before the window is created.
    struct SoftKeyHooks {
        std::function<bool()> start;
        std::function<void()> refreshKeyTable;
        std::function<void()> release;
        std::function<void(long long)> runKeyData;
        // Once the device session exists: its worker plays the macros keys queue.
        std::function<void(DeviceSession&)> attachSession;
        // The model picked in the device list: the soft keys' store, key table and key picture.
        std::function<void(int deviceType)> loadModel;
    };
    void SetSoftKeyHooks(SoftKeyHooks hooks) { m_softKeys = std::move(hooks); }
    void SetConfigPath(std::wstring path) { m_configPath = std::move(path); }
    void SetAudioCapture(std::unique_ptr<base::AudioCaptureStart> capture) { m_audio = std::move(capture); }
    // The music and screen lighting handed to the device session (outlives the window).
    void SetLiveLighting(lighting::LiveLighting* live) { m_live = live; }
    DeviceSession* Session() const { return m_session.get(); }
    // The run's state, which the window owns and every part reads.
    base::SessionState& State() { return m_state; }
    // The exit routine: releases everything and ends the modal loop with exit code 0.
    void RunExitRoutine();
    // 0 after the exit routine; 1 when the window went any other way.
    int ExitCode() const { return m_exitCode; }
    // Shows, restores and raises the window (a second start, the tray).
    void Raise();
    // The close button: asks once for the close behaviour, then hides to the tray (where
    // none runs: minimises) or runs the exit routine.
    void OnCloseButton();
    // Runs the wait indicator of an upload modally; the worker ends it. Not while quiet: a
    // command of another program waits for nobody.
    void ShowWaitDialog();
    void SetQuietUploads(bool quiet) { m_quietUploads = quiet; }
    bool Exiting() const { return m_exiting; }
    // The keyboard's firmware version as last read (-1: none); any thread.
    int LastFirmwareVersion() const;
    // Queues the upload of the current profile's key assignments to the keyboard and waits for it.
    void UploadProfile();

    // Every text of the window and of its pages again from the current language file.
    void ApplyLanguage();

    // SettingsHost
    void ApplyLanguageEverywhere() override { ApplyLanguage(); }
    int AskUser(int captionText, int messageText, bool twoButtons) override;
    bool RestoreKeyboardDefaults() override;
    void QueueTask(int task) override;
    bool SetSdkServer(bool on) override;
    bool SdkServerOn() const override;
    // The lighting SDK server's switch, once the server exists; the settings page follows it.
    struct SdkServerHooks {
        std::function<bool(bool)> set;
        std::function<bool()> on;
    };
    void SetSdkServerHooks(SdkServerHooks hooks);

    // SessionWindow
    void RunOnUiThread(std::function<void()> work) override;
    Lumo::CDeviceCtrl* DeviceList() override;
    void SetStatusText(int textNumber) override;
    void SetConnectionMode(int mode) override;
    void ShowDevicePages(bool show, int deviceType, int connectionMode) override;
    void SetTabVisible(int index, bool visible) override;
    void CloseOwnPopups() override;
    void EnableMainWindow(bool enable) override;
    void CloseWaitDialog() override;
    void SetFooterText(int controlId, const std::wstring& text) override;
    void ShowFirmwareButton(bool show) override;
    void SetUpgradeStatus(bool firmware, int status) override;
    void SetDownloadProgress(bool firmware, int percent) override;
    void ReloadPage(int which) override;
    // The page tabs, disabled while a macro is being recorded.
    void EnablePageTabs(bool enabled);
    // Selects a tab by its index in the strip (notifies like a click).
    void SelectTab(int index);
    int CurrentTabIndex() const { return m_state.CurrentTab(); }
    // Shows or hides the tab strip with its background.
    void ShowTabStrip(bool show);
    bool TabStripShown() const;
    HomePage& Home();

    Lumo::MTabCtrl* TabStrip() const { return m_tabs; }
    Lumo::MText* PageTitle() const { return m_pageTitle; }

private:
    // The model's database opened again by the software keys and every page read afresh.
    void ReloadModel(int deviceType);
    void OnTabSelected(int index);
    void ShowLiveLighting();
    void CreateShellControls(Lumo::Rect client);
    void CreateTabStrip(Lumo::Rect client);
    void CreatePageHeading();
    void ApplyShellTexts();
    void RunQueuedWork();
    void FinishExit();
    void OnMinimisedOrRestored(bool minimised);
    void AddTrayIcon();
    static std::vector<platform::TrayMenuItem> TrayMenu();
    void OnTrayCommand(int command);
    void AskCloseBehaviour();
    void HideToTray();
    void OpenWebsite();
    void OnDeviceListPressed();
    // Answers the locate request in the UI log.
    void LogLocation(Lumo::UINT id, long long item);
    SettingsPage* Settings() const;

    // First: the pages, the device session and their threads read it until they are gone.
    base::SessionState m_state;
    std::array<std::unique_ptr<base::Page>, kPageCount> m_pages;
    std::array<Lumo::MTabLayout*, kPageCount> m_containers{};
    Lumo::MTabCtrl* m_tabs = nullptr;
    Lumo::CArea* m_tabBackground = nullptr;
    Lumo::MText* m_productTitle = nullptr;
    Lumo::MText* m_pageTitle = nullptr;
    Lumo::MPicture* m_pageIcon = nullptr;
    Lumo::CImageButton* m_close = nullptr;
    Lumo::CImageButton* m_minimise = nullptr;
    Lumo::CImageButton* m_website = nullptr;
    Lumo::MPicture* m_modeIcon = nullptr;
    Lumo::MText* m_simulatedNote = nullptr;
    SoftKeyHooks m_softKeys;
    SdkServerHooks m_sdkServer;
    std::wstring m_configPath;
    std::unique_ptr<base::AudioCaptureStart> m_audio = std::make_unique<base::AudioCaptureStart>();
    lighting::LiveLighting* m_live = nullptr;
    std::unique_ptr<DeviceSession> m_session;
    std::unique_ptr<UpdateSession> m_updates;
    std::unique_ptr<platform::TrayIcon> m_tray;
    std::unique_ptr<WaitIndicator> m_wait;
    std::mutex m_workLock; // guards m_work, filled from any thread
    std::deque<std::function<void()>> m_work;
    int m_exitCode = 1;
    bool m_exiting = false;
    bool m_quietUploads = false;
    int m_exitWaits = 0;
    bool m_painted = false;
};

} // namespace keystead::shell
