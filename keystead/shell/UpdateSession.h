#pragma once
#include "device/WorkerHost.h"
#include "platform/instance/WindowPoster.h"
#include "update/UpdateHost.h"

#include <atomic>
#include <functional>
#include <memory>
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
    // endProcess: the exit routine after a downloaded program took over.
    UpdateSession(DeviceSession& session, SessionWindow& window, std::wstring configPath,
        std::function<void()> endProcess);
    ~UpdateSession() override;

    // Ends the running transfers (the exit routine).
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
    bool AgreeToStart(const std::wstring& program) override;
    void EndProcess() override;
    // FirmwareDevice
    int ReadFirmwareVersion() override;
    void CloseAll() override;
    void RunDetection() override;
    // platform::WindowPoster: the download progress (lParam 0 to 100) of the running download.
    void Post(unsigned message, uintptr_t wParam, intptr_t lParam) override;

private:
    DeviceSession& m_session;
    SessionWindow& m_window;
    std::wstring m_configPath;
    std::function<void()> m_endProcess;
    std::atomic<bool> m_firmwareDownload{false};
    std::unique_ptr<update::UpdateTasks> m_tasks;
};

} // namespace keystead::shell
