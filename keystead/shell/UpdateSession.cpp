#include "shell/UpdateSession.h"

#include "base/AppPaths.h"
#include "device/DeviceLink.h"
#include "platform/net/HttpClient.h"
#include "platform/process/Shell.h"
#include "shell/DeviceSession.h"
#include "shell/SessionWindow.h"
#include "update/UpdateTasks.h"

using keystead::base::GetModuleDirWithSlash;

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::ProductConfig;

using keystead::update::DefaultDownloadFolder;
using keystead::update::ReadSoftwareUpdateKey;
using keystead::update::UpdateSources;
using keystead::update::UpdateTasks;
using keystead::update::UpgradeTarget;

namespace keystead::shell {

namespace {
constexpr int kSoftwareText = 156;
constexpr int kFirmwareText = 157;
constexpr int kUnsignedProgramText = 178;
constexpr int kDownloadFailedText = 179;
} // namespace

UpdateSession::UpdateSession(DeviceSession& session, SessionWindow& window, std::wstring configPath,
    std::function<void()> endProcess, TellFunction tell)
    : m_session(session), m_window(window), m_configPath(std::move(configPath)), m_endProcess(std::move(endProcess)),
      m_tell(std::move(tell)), m_tasks(std::make_unique<UpdateTasks>(*this, *this, platform::GetSystemShell()))
{
}

UpdateSession::~UpdateSession() = default; // UpdateTasks stops its transfers

void UpdateSession::StopTransfers()
{
    {
        std::lock_guard lock(m_answerLock);
        m_stopping = true;
    }
    m_answered.notify_all();
    m_tasks->StopTransfers();
}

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

// The question is the window's; the worker waits for the answer, or until the exit routine ends
// the wait. A prompt takes input while the window is disabled for the firmware tool's task.
bool UpdateSession::AgreeToStart(const std::wstring& program)
{
    const int caption = program.find(L"/FirmwareUpdateTool-") != std::wstring::npos ? kFirmwareText : kSoftwareText;
    {
        std::lock_guard lock(m_answerLock);
        if (m_stopping)
            return false;
        m_answer.reset();
    }
    m_window.RunOnUiThread([this, caption] {
        const bool agreed = !Stopping() && m_tell && m_tell(caption, kUnsignedProgramText, true) == 1;
        {
            std::lock_guard lock(m_answerLock);
            m_answer = agreed;
        }
        m_answered.notify_all();
    });
    std::unique_lock lock(m_answerLock);
    m_answered.wait(lock, [this] { return m_answer.has_value() || m_stopping; });
    return !m_stopping && *m_answer;
}

bool UpdateSession::Stopping()
{
    std::lock_guard lock(m_answerLock);
    return m_stopping;
}

void UpdateSession::DownloadFailed(update::UpgradeTarget target)
{
    const int caption = target == update::UpgradeTarget::Firmware ? kFirmwareText : kSoftwareText;
    m_window.RunOnUiThread([this, caption] {
        if (!Stopping() && m_tell)
            m_tell(caption, kDownloadFailedText, false);
    });
}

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
