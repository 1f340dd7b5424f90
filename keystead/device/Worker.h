#pragma once
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/Detection.h"
#include "device/DeviceLink.h"
#include "device/KeyTables.h"
#include "device/Uploads.h"
#include "device/WorkerHost.h"
#include "device/WorkerQueues.h"
#include "device/WorkerThread.h"
#include "base/PageIndex.h"
#include "base/SessionState.h"
#include "devicedesc/DeviceEntry.h"
#include "platform/time/Clock.h"

namespace keystead::store { class DataStore; }

// The main window's worker: every 16 ms it runs the first queued task (or, when idle, streams
// the lighting page's colours), then plays one queued macro. With nothing queued and nothing to
// stream it waits for the next push to its queues or a Wake (the lighting page's music or
// screen effect coming into view).
namespace keystead::device {

namespace Task {
constexpr int FirstDetection = 1;
constexpr int DetectAfterArrival = 2;
constexpr int DetectAfterRemoval = 3;
// Queued once the window has loaded the model picked in the device list (its database, layout
// and pages): detection runs again, now for that model, keyboard or none.
constexpr int OtherModelPicked = 4;
constexpr int RefreshPages = 5;
constexpr int UploadKeys = 6;
constexpr int UploadLighting = 7;
constexpr int UploadColours = 8;
constexpr int FactoryReset = 10;
constexpr int SoftwareCheck = 12;
constexpr int FirmwareCheck = 13;
constexpr int SoftwareDownload = 14;
constexpr int FirmwareDownload = 15;
constexpr int FirmwareTool = 16;
} // namespace Task

inline constexpr int kLightingTabIndex = base::PageIndex::Lighting;

class DeviceWorker : public CThreadBasic {
public:
    // The worker reads the profile, layer, model, tab and window state from `session` and
    // publishes there whether a keyboard is connected.
    DeviceWorker(WorkerQueues& queues, DeviceLink& link, store::DataStore& store, WorkerHost& host,
        base::SessionState& session, platform::Clock& clock = platform::SystemClock());
    ~DeviceWorker() override;

    void SetMacroPlayer(MacroPlayer* player);
    void SetUpdateTaskRunner(UpdateTaskRunner* runner);

    // The mode list of the product configuration (one entry per HID identity).
    void SetModeList(std::vector<devicedesc::DeviceEntry> modes);
    std::vector<devicedesc::DeviceEntry> ModeList() const;
    // An arrival or removal notification (any thread): queues task 2 or 3 when it is ours.
    void OnDeviceChange(platform::DeviceChange change, const std::string& identity);

    // The lighting page picked another mode: the next family-A upload sends the mode (0x88)
    // instead of its parameters (0x89).
    void RequestLightingMode();
    ConnectionFlags Flags() const;
    KeyToSlotMap KeyToSlot() const;

    // One cycle; the thread runs it every 16 ms, tests call it directly.
    void Cycle() override;
    // Nothing queued and no colours to stream.
    bool Idle() override;
    // Detection and connection state; queues 13 and 5 when a keyboard is usable.
    void RunDetection();

private:
    void RunTask(int task);
    UploadSession Session() const;
    void StreamIdleColours();
    // The lighting page shows music or screen colours that go to this keyboard.
    bool StreamWanted() const;
    // Tells the host once the queue has run empty.
    void ReportWhenDone();

    WorkerQueues& m_queues;
    DeviceLink& m_link;
    store::DataStore& m_store;
    WorkerHost& m_host;
    base::SessionState& m_session;
    MacroPlayer* m_player = nullptr;
    UpdateTaskRunner* m_updates = nullptr;
    mutable std::mutex m_stateMutex; // flags, mode list, key-to-slot map
    ConnectionFlags m_flags;
    std::vector<devicedesc::DeviceEntry> m_modes;
    KeyToSlotMap m_keyToSlot;
    std::atomic<bool> m_lightingParamsSent{true};
    bool m_firstDetectionDone = false;
    // The colours last streamed whole, and when: an unchanged picture is sent again only after a second.
    std::vector<KeyColour> m_lastStreamed;
    std::optional<std::int64_t> m_lastStreamedAt;
};

} // namespace keystead::device
