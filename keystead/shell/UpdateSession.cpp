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
    : m_session(session), m_window(window), m_configPath(std::move(configPath)), m_endProcess(std::move(endProcess)),
      m_tasks(std::make_unique<UpdateTasks>(*this, *this, platform::GetSystemShell()))
{
}

UpdateSession::~UpdateSession() = default; // UpdateTasks stops its transfers

void UpdateSession::StopTransfers() { m_tasks->StopTransfers(); }

void UpdateSession::RunUpdateTask(int task)
{
    if (task == UpdateTasks::kSoftwareDownload || task == UpdateTasks::kFirmwareDownload)
        m_firmwareDownload = task == UpdateTasks::kFirmwareDownload;
    m_tasks->RunTask(task);
}

UpdateSources UpdateSession::GetUpdateSources()
{
    const ProductConfig& config = m_session.Config();
    const DeviceLayout layout = m_session.Layout();
    UpdateSources sources;
    sources.softwareVersion = config.software.version;
    sources.software = {config.software.upgradeUrl, ReadSoftwareUpdateKey(m_configPath)};
    sources.firmware = {layout.firmwareUrl, L""};
    sources.firmwareFile = layout.firmwareFile;
    sources.downloadFolder = DefaultDownloadFolder();
    sources.programFolder = GetModuleDirWithSlash();
    return sources;
}

void UpdateSession::SetUpgradeStatus(UpgradeTarget target, int status)
{
    const bool firmware = target == UpgradeTarget::Firmware;
    m_window.RunOnUiThread([this, firmware, status] { m_window.SetUpgradeStatus(firmware, status); });
}

void UpdateSession::QueueTask(int task) { m_session.QueueTask(task); }

// No question can be asked from the worker thread while the window may be disabled by the
// task itself: a download without a signature is not started.
bool UpdateSession::AgreeToStart(const std::wstring&) { return false; }

void UpdateSession::EndProcess()
{
    m_window.RunOnUiThread([this] {
        if (m_endProcess)
            m_endProcess();
    });
}

int UpdateSession::ReadFirmwareVersion()
{
    int version = -1;
    return device::GetDeviceLink().ReadFirmwareVersion(version) ? version : -1;
}

void UpdateSession::CloseAll() { device::GetDeviceLink().CloseAll(); }

void UpdateSession::RunDetection() { m_session.QueueTask(device::Task::DetectAfterArrival); }

void UpdateSession::Post(unsigned message, uintptr_t, intptr_t lParam)
{
    if (message != platform::HttpClient::kProgressMessage)
        return;
    const bool firmware = m_firmwareDownload;
    const int percent = int(lParam);
    m_window.RunOnUiThread([this, firmware, percent] { m_window.SetDownloadProgress(firmware, percent); });
}

} // namespace keystead::shell
