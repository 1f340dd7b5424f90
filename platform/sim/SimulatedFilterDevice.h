#pragma once
#include "platform/sim/DeviceLog.h"
#include "platform/input/FilterDevice.h"
#include "platform/input/KeyEventQueue.h"
#include "platform/sim/SimulatedKeyboardControl.h"

#include <memory>
#include <string_view>

#include <mutex>
#include <set>
#include <string>
#include <vector>

// A filter without a kernel: the keys come from the caller (a test, the demo or a benchmark),
// the filter holds back those of its current key table and queues them as key events, and it
// remembers every device control it receives.
namespace platform {

struct FilterControlRecord {
    uint32_t code = 0;
    std::vector<uint8_t> input;
};

class SimulatedFilterDevice : public FilterDevice {
public:
    explicit SimulatedFilterDevice(const std::string& logPath = {});

    bool Open() override;
    bool IsOpen() const override;
    void Close() override;
    bool DeviceControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) override;
    void CancelPendingIo() override;
    void ResetCancel() override;
    void EmergencyRelease() noexcept override;

    // A physical key press or release. Returns true when the filter held it back (it is then
    // reported as a key event); false when it went on to the system.
    bool PressPhysicalKey(uint16_t code, bool pressed);
    // Makes the device appear or disappear for Open.
    void SetPresent(bool present);

    // Key presses on demand (keystead-simkbd): "press <usage>", "release <usage>" and
    // "release-all" (every key pressed by a command). A key's reply, "held" or "passed", comes
    // once the program has handled it.
    std::string RunCommand(std::string_view command);
    // Serves those commands on a Unix socket until the device goes; false when it cannot.
    bool ServeCommands(const std::string& socketPath);

    std::vector<FilterControlRecord> Controls() const;
    std::set<uint16_t> HeldBackCodes() const;
    // True while a thread waits in kFilterWaitKeyEvent.
    bool HasWaiter() const;
    // Returns once the monitor has taken every reported key event and waits again (false after
    // the timeout): what it did for those events is then done.
    bool WaitUntilHandled(int timeoutMs = 5000) const;

private:
    mutable std::mutex m_mutex;
    bool m_present = true;
    bool m_open = false;
    std::set<uint16_t> m_table;
    std::set<uint16_t> m_heldDown;  // held-back keys whose press was reported, so their release is too
    KeyEventQueue m_events;
    std::vector<FilterControlRecord> m_controls;
    std::set<uint16_t> m_pressedByCommand;
    DeviceLog m_log;
    std::unique_ptr<SimulatedKeyboardControl> m_server;  // last: stops before the rest goes
};

// $KEYSTEAD_FILTER_CONTROL, else $XDG_RUNTIME_DIR/keystead-filter.sock, else
// /tmp/keystead-filter-<uid>.sock.
std::string SimulatedFilterControlPath();

} // namespace platform
