#pragma once
#include "device/WorkerHost.h"
#include "platform/instance/WindowPoster.h"
#include "update/UpdateHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace keystead::update {
class UpdateTasks;
}

// The update tasks of the main window: what they read of the configuration, where their
// findings and download progress go (the settings page's buttons), and the keyboard link the
// firmware tasks use.
namespace keystead::shell {

class DeviceSession;
class SessionWindow;

class UpdateSession : public update::UpdateHost, public update::FirmwareDevice, public device::UpdateTaskRunner, public platform::WindowPoster {
public:
    // endProcess: the exit routine after a downloaded program took over. tell: the message box
    // (caption and message text numbers, two buttons or one) on the window's thread; its result.
    using TellFunction = std::function<int(int caption, int message, bool twoButtons)>;
    UpdateSession(DeviceSession& session, SessionWindow& window, std::wstring configPath,
        std::function<void()> endProcess, TellFunction tell);
    ~UpdateSession() override;

    // Ends the running transfers; an open question's answer is dropped (the exit routine, before
    // the worker is stopped).
    void StopTransfers();

    // device::UpdateTaskRunner (worker thread)
    void RunUpdateTask(int task) override;
    // UpdateHost
    update::UpdateSources GetUpdateSources() override;
    void KillTimer(int) override {}
    void SetUpgradeStatus(update::UpgradeTarget target, int status) override;
    void QueueTask(int task) override;
    void TransferEnded(int task) override { QueueTask(task); }
    platform::WindowPoster* ProgressWindow() override { return this; }
    void AskToStart(const std::wstring& program, std::function<void(bool)> answered) override;
    void EndProcess() override;
    void DownloadFailed(update::UpgradeTarget target) override;
    // FirmwareDevice
    int ReadFirmwareVersion() override;
    // The keyboard's firmware version as last read (-1: not read yet); any thread.
    int LastFirmwareVersion() const { return m_firmwareRead; }
    void CloseAll() override;
    void RunDetection() override;
    // platform::WindowPoster: the download progress (lParam 0 to 100) of the running download.
    void Post(unsigned message, uintptr_t wParam, intptr_t lParam) override;

private:
    DeviceSession& m_session;
    SessionWindow& m_window;
    std::wstring m_configPath;
    std::function<void()> m_endProcess;
    TellFunction m_tell;
    std::atomic<bool> m_firmwareDownload{false};
    // Once the exit routine ran, no question is asked or answered any more.
    std::mutex m_stopLock;
    bool m_stopping = false;

    bool Stopping();
    std::unique_ptr<update::UpdateTasks> m_tasks;
    std::atomic<int> m_firmwareRead{-1};
};

} // namespace keystead::shell
