#include "shell/UpdateSession.h"

#include "base/AppPaths.h"
#include "device/DeviceLink.h"
#include "platform/net/HttpClient.h"
#include "platform/process/Shell.h"
#include "shell/DeviceSession.h"
#include "shell/SessionWindow.h"
#include "update/UpdateTasks.h"

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::ProductConfig;

using keystead::update::DefaultDownloadFolder;
using keystead::update::ReadSoftwareUpdateKey;
using keystead::update::UpdateSources;
using keystead::update::UpdateTasks;
using keystead::update::UpgradeTarget;

namespace keystead::shell {

UpdateSession::UpdateSession(DeviceSession& session, SessionWindow& window, std::wstring configPath,
    std::function<void()> endProcess)
    : session_(session), window_(window), configPath_(std::move(configPath)), endProcess_(std::move(endProcess)),
      tasks_(std::make_unique<UpdateTasks>(*this, *this, platform::GetSystemShell()))
{
}

UpdateSession::~UpdateSession() = default; // UpdateTasks stops its transfers

void UpdateSession::StopTransfers() { tasks_->StopTransfers(); }

void UpdateSession::RunUpdateTask(int task)
{
    if (task == UpdateTasks::kSoftwareDownload || task == UpdateTasks::kFirmwareDownload)
        firmwareDownload_ = task == UpdateTasks::kFirmwareDownload;
    tasks_->RunTask(task);
}

UpdateSources UpdateSession::GetUpdateSources()
{
    const ProductConfig& config = session_.Config();
    const DeviceLayout layout = session_.Layout();
    UpdateSources sources;
    sources.softwareVersion = config.software.version;
    sources.software = {config.software.upgradeUrl, ReadSoftwareUpdateKey(configPath_)};
    sources.firmware = {layout.firmwareUrl, L""};
    sources.firmwareFile = layout.firmwareFile;
    sources.downloadFolder = DefaultDownloadFolder();
    sources.programFolder = GetModuleDirWithSlash();
    return sources;
}

void UpdateSession::SetUpgradeStatus(UpgradeTarget target, int status)
{
    const bool firmware = target == UpgradeTarget::Firmware;
    window_.RunOnUiThread([this, firmware, status] { window_.SetUpgradeStatus(firmware, status); });
}

void UpdateSession::QueueTask(int task) { session_.QueueTask(task); }

// No question can be asked from the worker thread while the window may be disabled by the
// task itself: a download without a signature is not started.
bool UpdateSession::AgreeToStart(const std::wstring&) { return false; }

void UpdateSession::EndProcess()
{
    window_.RunOnUiThread([this] {
        if (endProcess_)
            endProcess_();
    });
}

int UpdateSession::ReadFirmwareVersion()
{
    int version = -1;
    return device::GetDeviceLink().ReadFirmwareVersion(version) ? version : -1;
}

void UpdateSession::CloseAll() { device::GetDeviceLink().CloseAll(); }

void UpdateSession::RunDetection() { session_.QueueTask(device::Task::DetectAfterArrival); }

void UpdateSession::Post(unsigned message, uintptr_t, intptr_t lParam)
{
    if (message != platform::HttpClient::kProgressMessage)
        return;
    const bool firmware = firmwareDownload_;
    const int percent = int(lParam);
    window_.RunOnUiThread([this, firmware, percent] { window_.SetDownloadProgress(firmware, percent); });
}

} // namespace keystead::shell
