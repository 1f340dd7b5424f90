/*
 * Connects the update tasks to the main window and the keyboard session. UpdateTasks, run from the
 * worker through RunUpdateTask, calls back through this object, which takes configuration, layout
 * and task queueing from the session and hands every visible effect (status, progress, questions,
 * failure messages, the exit routine) to the window's UI thread with RunOnUiThread. StopTransfers
 * sets a mutex-guarded flag that questions and failure messages check, so none is shown or
 * answered once the exit routine has begun.
 */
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
        // Set under the lock before the transfers end, so a question already queued sees it when
        // its UI-thread callback runs.
        std::lock_guard lock(m_stopLock);
        m_stopping = true;
    }
    m_tasks->StopTransfers();
}

void UpdateSession::RunUpdateTask(int task)
{
    // Only download tasks change which button gets progress; other tasks leave the last choice,
    // which Post reads for each report.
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
    // The software key comes from the configuration file; the firmware URL and key come from the
    // session's current layout.
    sources.software = {config.software.upgradeUrl, ReadSoftwareUpdateKey(m_configPath)};
    sources.firmware = {layout.firmwareUrl, layout.firmwarePubkey};
    sources.firmwareFile = layout.firmwareFile;
    sources.downloadFolder = DefaultDownloadFolder();
    sources.programFolder = GetModuleDirWithSlash();
    return sources;
}

void UpdateSession::SetUpgradeStatus(UpgradeTarget target, int status)
{
    const bool firmware = target == UpgradeTarget::Firmware;
    // The values are copied into the lambda, so the window is only touched on its own thread.
    m_window.RunOnUiThread([this, firmware, status] { m_window.SetUpgradeStatus(firmware, status); });
}

void UpdateSession::QueueTask(int task) { m_session.QueueTask(task); }

// The question is the window's and the worker goes on meanwhile (the keyboard may come and go);
// the answer comes back through `answered`, unless the exit routine ran first.
void UpdateSession::AskToStart(const std::wstring& program, std::function<void(bool)> answered)
{
    // Chosen by the program's path: a path containing /FirmwareUpdateTool- gets the firmware
    // caption 157, any other the software caption 156.
    const int caption = program.find(L"/FirmwareUpdateTool-") != std::wstring::npos ? kFirmwareText : kSoftwareText;
    if (Stopping())
        return;
    m_window.RunOnUiThread([this, caption, answered = std::move(answered)] {
        // Checked again on the UI thread, since StopTransfers may have run between queueing and
        // running.
        if (Stopping() || !m_tell)
            return;
        // Any result but 1 counts as a refusal.
        const bool agreed = m_tell(caption, kUnsignedProgramText, true) == 1;
        // If the exit routine began while the box was open, the answer is dropped rather than sent
        // as false.
        if (!Stopping())
            answered(agreed);
    });
}

bool UpdateSession::Stopping()
{
    std::lock_guard lock(m_stopLock);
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
    // A failed read yields -1, the same value LastFirmwareVersion reports before any read.
    version = device::GetDeviceLink().ReadFirmwareVersion(version) ? version : -1;
    m_firmwareRead = version;
    return version;
}

void UpdateSession::CloseAll() { device::GetDeviceLink().CloseAll(); }

// Detection is queued on the session rather than run here.
void UpdateSession::RunDetection() { m_session.QueueTask(device::Task::DetectAfterArrival); }

void UpdateSession::Post(unsigned message, uintptr_t, intptr_t lParam)
{
    // Only the HTTP client's progress reports are forwarded; wParam is not used.
    if (message != platform::HttpClient::kProgressMessage)
        return;
    const bool firmware = m_firmwareDownload;
    const int percent = int(lParam);
    m_window.RunOnUiThread([this, firmware, percent] { m_window.SetDownloadProgress(firmware, percent); });
}

} // namespace keystead::shell
