/*
 * Runs the main window's queued tasks one per cycle, dropping keyboard tasks while no keyboard is
 * connected. Each task stays at the front of the queue while it runs and is popped afterwards, so
 * the host's TasksDone report, made when the front is empty, means every queued task has ended.
 * With no task queued, the worker streams the lighting colours and resends an unchanged picture
 * only once a second. Connection flags, the mode list and the key-to-slot map are shared with
 * other threads under m_stateMutex. Uploads work from a snapshot of session state built by
 * Session().
 */
#include "device/Worker.h"

#include "device/Uploads.h"
#include "store/DataStore.h"

using keystead::store::DataStore;

using keystead::devicedesc::DeviceEntry;

namespace keystead::device {
namespace {

// Pause after each task that reaches the end of RunTask (uploads and reset), taken after its wait
// dialog is closed.
constexpr int kAfterTaskPauseMs = 100;
// An unchanged picture still goes out this often: a keyboard that lost a frame (or was reset)
// shows the right colours again within a second.
constexpr std::int64_t kStreamRepeatMicros = 1'000'000;

// These tasks run whether or not a keyboard is connected: detection looks for one, and the
// software check needs none.
bool RunsWithoutKeyboard(int task)
{
    return task == Task::FirstDetection || task == Task::DetectAfterArrival || task == Task::DetectAfterRemoval
        || task == Task::OtherModelPicked || task == Task::SoftwareCheck;
}

// The pages that queue these tasks show a wait dialog until the worker closes it, so a dropped
// task must close it too.
bool OpensWaitDialog(int task)
{
    return task == Task::UploadKeys || task == Task::UploadLighting || task == Task::UploadColours
        || task == Task::FactoryReset;
}

} // namespace

DeviceWorker::DeviceWorker(WorkerQueues& queues, DeviceLink& link, DataStore& store, WorkerHost& host,
    base::SessionState& session, platform::Clock& clock)
    : CThreadBasic(clock), m_queues(queues), m_link(link), m_store(store), m_host(host), m_session(session)
{
    // Every push to either queue ends the thread's idle wait, so queued work starts without a
    // polling delay.
    m_queues.SetPushListener([this] { Wake(); });
}

DeviceWorker::~DeviceWorker()
{
    // Cleared before Stop because the listener runs under the queue lock; once this returns, no
    // push can call Wake on a worker being destroyed.
    m_queues.SetPushListener(nullptr);
    Stop();
}

void DeviceWorker::SetMacroPlayer(MacroPlayer* player)
{
    m_player = player;
}

void DeviceWorker::SetUpdateTaskRunner(UpdateTaskRunner* runner)
{
    m_updates = runner;
}

void DeviceWorker::SetModeList(std::vector<DeviceEntry> modes)
{
    // Locked because OnDeviceChange reads the list from notification threads.
    std::lock_guard lock(m_stateMutex);
    m_modes = std::move(modes);
}

std::vector<DeviceEntry> DeviceWorker::ModeList() const
{
    std::lock_guard lock(m_stateMutex);
    return m_modes;
}

void DeviceWorker::OnDeviceChange(platform::DeviceChange change, const std::string& identity)
{
    int task = 0;
    {
        std::lock_guard lock(m_stateMutex);
        // The change is mapped to a task and lastEvent is updated under the lock; the push happens
        // after the lock is released.
        task = HandleDeviceChange(change, identity, m_modes, m_flags.lastEvent);
    }
    // Zero means the change maps to no task.
    if (task != 0)
        m_queues.PushTask(task);
}

void DeviceWorker::RequestLightingMode()
{
    // Atomic, so the user-interface thread can clear it while a family-A lighting upload on the
    // worker reads and sets it.
    m_lightingParamsSent = false;
}

ConnectionFlags DeviceWorker::Flags() const
{
    std::lock_guard lock(m_stateMutex);
    return m_flags;
}

KeyToSlotMap DeviceWorker::KeyToSlot() const
{
    std::lock_guard lock(m_stateMutex);
    return m_keyToSlot;
}

UploadSession DeviceWorker::Session() const
{
    UploadSession s;
    s.profile = m_session.ProfileId();
    s.layer = m_session.Layer();
    s.deviceType = m_session.DeviceType();
    // Flags() takes the state lock, so Session() itself must be called without holding it.
    s.connectionMode = Flags().connectionMode;
    s.keyPositions = m_host.KeyPositions();
    s.lightMode = m_host.CurrentLightMode();
    s.lightOption = m_host.CurrentLightOption();
    return s;
}

void DeviceWorker::RunDetection()
{
    // Detection works on copies without the lock because it talks to the device; the results are
    // written back under the lock afterwards.
    std::vector<DeviceEntry> modes = ModeList();
    ConnectionFlags flags = Flags();
    DetectKeyboard(m_link, modes, flags, m_host);
    const bool usable = ApplyConnectionState(m_link, m_session.DeviceType(), flags, m_host);
    {
        std::lock_guard lock(m_stateMutex);
        flags.lastEvent = m_flags.lastEvent; // a notification may have come meanwhile
        m_flags = flags;
        m_session.SetKeyboardConnected(flags.keyboardConnected);
        // Only the state is copied back, by index and only for indices present in both lists, so a
        // list replaced by SetModeList during detection keeps its other fields.
        for (std::size_t i = 0; i < modes.size() && i < m_modes.size(); ++i)
            m_modes[i].state = modes[i].state;
    }
    // Cleared so the next stream goes out even if the colours have not changed.
    m_lastStreamedAt.reset(); // a keyboard that comes back gets the picture again
    if (usable) {
        // Pushed to the back, so these run after any tasks that were already queued.
        m_queues.PushTask(Task::FirmwareCheck);
        m_queues.PushTask(Task::RefreshPages);
    }
}

void DeviceWorker::Cycle()
{
    bool ranOrIdle = true;
    if (const std::optional<int> task = m_queues.FrontTask()) {
        const ConnectionFlags flags = Flags();
        if (RunsWithoutKeyboard(*task)) {
            RunTask(*task);
            m_queues.PopTask();
            // When a no-keyboard task leaves no candidates, ranOrIdle is false and this cycle
            // plays no macro.
            ranOrIdle = Flags().candidatesPresent;
        } else if (!flags.candidatesPresent || !flags.keyboardConnected) {
            // The task is dropped without running.
            m_queues.PopTask();
            // The page that queued an upload waits in its modal dialog: end it too.
            if (OpensWaitDialog(*task))
                m_host.CloseWaitDialog();
            ReportWhenDone();
            return;
        } else {
            // The main window stays disabled while a keyboard task runs.
            m_host.EnableMainWindow(false);
            RunTask(*task);
            m_host.EnableMainWindow(true);
            m_queues.PopTask();
        }
        ReportWhenDone();
    } else {
        // With no candidates there is no streaming and no macro playback.
        if (!Flags().candidatesPresent)
            return;
        StreamIdleColours();
    }
    if (!ranOrIdle)
        return;
    // At most one macro per cycle; with no player set, the popped macro is discarded.
    if (const std::optional<int> macro = m_queues.PopPlay(); macro && m_player)
        m_player->PlayMacro(*macro);
}

void DeviceWorker::ReportWhenDone()
{
    if (!m_queues.FrontTask())
        m_host.TasksDone();
}

bool DeviceWorker::Idle()
{
    // The thread waits for a Wake only when both queues are empty and no stream is due; otherwise
    // it keeps its 16 ms grid.
    return m_queues.TaskQueueEmpty() && m_queues.PlayQueueEmpty() && !(Flags().candidatesPresent && StreamWanted());
}

bool DeviceWorker::StreamWanted() const
{
    // Models from type 200 upwards are never streamed to.
    if (m_session.DeviceType() >= 200)
        return false;
    // Another program's direct colours are streamed whatever the window shows.
    if (std::vector<KeyColour> direct; m_host.DirectKeyColours(direct))
        return true;
    return m_session.WindowShown() && m_session.CurrentTab() == kLightingTabIndex
        && (m_host.CurrentLightConfigFunc() & (kConfigFuncMusic | kConfigFuncScreen));
}

void DeviceWorker::StreamIdleColours()
{
    if (!StreamWanted())
        return;
    // Another program's direct colours, else the music or screen colours the lighting page shows.
    std::vector<KeyColour> colours;
    if (!m_host.DirectKeyColours(colours))
        colours = m_host.PictureKeyColours();
    const std::int64_t now = m_link.Clock().NowMicros();
    // Example: a picture sent at t=0 and unchanged at 400000 µs is skipped; at 1000000 µs it is
    // sent again.
    if (m_lastStreamedAt && colours == m_lastStreamed && now - *m_lastStreamedAt < kStreamRepeatMicros)
        return;
    // Only a frame whose reports all went out counts as sent; a failed one goes again next cycle.
    if (!StreamColours(m_link, Session(), colours)) {
        m_lastStreamedAt.reset();
        return;
    }
    m_lastStreamed = std::move(colours);
    m_lastStreamedAt = now;
}

void DeviceWorker::RunTask(int task)
{
    platform::Clock& clock = m_link.Clock();
    switch (task) {
    case Task::FirstDetection:
        // Only the first FirstDetection runs; later ones are popped with no effect.
        if (m_firstDetectionDone)
            return;
        m_firstDetectionDone = true;
        RunDetection();
        m_host.StartMusicAnalyser();
        return;
    case Task::DetectAfterArrival:
    case Task::DetectAfterRemoval:
    case Task::OtherModelPicked:
        RunDetection();
        return;
    case Task::RefreshPages: {
        // Bit 1 reloads the macro page, bit 0 the key page and its software key table, and bit 2
        // the lighting page.
        const unsigned pages = m_host.PageFlags();
        if (pages & 0x02)
            m_host.ReloadPage(base::PageIndex::Macros);
        if (pages & 0x01) {
            m_host.ReloadPage(base::PageIndex::Keys);
            m_host.RefreshKeyTable();
        }
        if (pages & 0x04)
            m_host.ReloadPage(base::PageIndex::Lighting);
        return;
    }
    case Task::UploadKeys: {
        const UploadSession s = Session();
        if (FamilyOf(s.deviceType) == Family::A) {
            KeyToSlotMap slots;
            // The map is filled fresh and then swapped in under the lock, so KeyToSlot never
            // returns a half-filled map.
            UploadKeyMapOutput(m_link, m_store, s, slots);
            std::lock_guard lock(m_stateMutex);
            m_keyToSlot = std::move(slots);
        } else if (FamilyOf(s.deviceType) == Family::B) {
            UploadKeySlots(m_link, m_store, s);
        }
        break;
    }
    case Task::UploadLighting: {
        const UploadSession s = Session();
        if (FamilyOf(s.deviceType) == Family::A)
            UploadLightingOutput(m_link, m_store, s, m_lightingParamsSent);
        else if (FamilyOf(s.deviceType) == Family::B)
            UploadLightingFeature(m_link, m_store, s);
        break;
    }
    case Task::UploadColours:
        UploadCustomColours(m_link, m_store, Session());
        break;
    case Task::FactoryReset:
        // The pages reload only when the reset went out; ResetKeyboard returns false for models
        // that take no reset.
        if (ResetKeyboard(m_link, Session())) {
            m_host.ReloadPage(base::PageIndex::Macros);
            m_host.ReloadPage(base::PageIndex::Keys);
            m_host.ReloadPage(base::PageIndex::Lighting);
        }
        break;
    case Task::SoftwareCheck:
    case Task::FirmwareCheck:
    case Task::SoftwareDownload:
    case Task::FirmwareDownload:
    case Task::FirmwareTool:
        // Update tasks return before the dialog close and pause below; without a runner they do
        // nothing.
        if (m_updates)
            m_updates->RunUpdateTask(task);
        return;
    default: // unknown numbers do nothing
        return;
    }
    // Reached only through break, that is, after an upload or a reset.
    m_host.CloseWaitDialog();
    clock.SleepMs(kAfterTaskPauseMs);
}

} // namespace keystead::device
