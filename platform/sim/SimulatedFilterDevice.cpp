/*
 * Simulates a key filter: DeviceControl takes the key table and acknowledgements, PressPhysicalKey
 * decides per key whether it is held back and queues a key event, and a thread waiting in
 * kFilterWaitKeyEvent collects those events. One mutex guards the open flag, the table, the
 * held-down set, the control record and the command-pressed set. The wait for an event runs after
 * that mutex is released, so a blocked waiter does not stall presses or other controls. RunCommand
 * parses the socket commands, presses keys through the same path and then waits for the queue to
 * drain, so its reply follows the program's handling.
 */
#include "platform/sim/SimulatedFilterDevice.h"

#include <charconv>
#include <cstdlib>
#include <unistd.h>

namespace platform {

SimulatedFilterDevice::SimulatedFilterDevice(const std::string& logPath) : m_log(logPath) {}

bool SimulatedFilterDevice::Open()
{
    std::lock_guard lock(m_mutex);
    // Open succeeds only while the device is present; SetPresent(false) makes later opens fail but
    // does not close a device that is already open.
    m_open = m_present;
    return m_open;
}

bool SimulatedFilterDevice::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void SimulatedFilterDevice::Close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
    // Closing forgets the key table, so nothing is held back until a new table arrives, and
    // cancels pending waits on the event queue.
    m_table.clear();
    m_events.Cancel();
}

bool SimulatedFilterDevice::DeviceControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    std::unique_lock lock(m_mutex);
    if (!m_open)
        return false;
    switch (code) {
    case kFilterSetKeyTable: {
        // Only the two table sizes are accepted; any other input is rejected before it is recorded
        // or logged.
        if (input.size() != kKeyTableBytes && input.size() != kZeroKeyTableBytes)
            return false;
        m_controls.push_back({code, {input.begin(), input.end()}});
        m_log.Control(code, input);
        m_table.clear();
        // Entries are 4 bytes each with the key in the first two, little-endian: bytes 04 00 xx xx
        // give key 4. Zero keys are skipped, so a zero table leaves nothing held back.
        for (size_t i = 0; i + 4 <= input.size(); i += 4) {
            const uint16_t key = static_cast<uint16_t>(input[i] | (input[i + 1] << 8));
            if (key != 0)
                m_table.insert(key);
        }
        return true;
    }
    case kFilterTableLoaded:
    case kFilterTableApplied:
        m_controls.push_back({code, {}});
        m_log.Control(code, {});
        return true;
    case kFilterWaitKeyEvent: {
        if (output.size() < sizeof(FilterKeyEvent))
            return false;
        // Released before waiting so presses, Close and other controls can run while this thread
        // blocks for a key event.
        lock.unlock();
        FilterKeyEvent ev;
        // A failed wait fails the control and leaves the output untouched.
        if (!m_events.Wait(ev))
            return false;
        std::copy(ev.bytes.begin(), ev.bytes.end(), output.begin());
        return true;
    }
    default:
        return false;
    }
}

void SimulatedFilterDevice::CancelPendingIo()
{
    m_events.Cancel();
}

void SimulatedFilterDevice::ResetCancel()
{
    m_events.ResetCancel();
}

void SimulatedFilterDevice::EmergencyRelease() noexcept
{
    // No mutex is taken and no state changes: only a zero key table is written to the device log.
    static constexpr uint8_t kZero[kZeroKeyTableBytes] = {};
    m_log.Control(kFilterSetKeyTable, kZero);
}

bool SimulatedFilterDevice::PressPhysicalKey(uint16_t code, bool pressed)
{
    std::lock_guard lock(m_mutex);
    // A release follows its press: a key pressed while held back is reported at its release even
    // when the table has changed in between, and the other way round.
    const bool held = pressed ? (m_open && m_table.count(code) != 0) : m_heldDown.count(code) != 0;
    if (!held)
        return false;
    if (pressed)
        m_heldDown.insert(code);
    else
        m_heldDown.erase(code);
    // Queued while the mutex is held, so events keep the order of the presses that produced them.
    m_events.Push(FilterKeyEvent::Make(code, pressed));
    return true;
}

void SimulatedFilterDevice::SetPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

std::string SimulatedFilterDevice::RunCommand(std::string_view command)
{
    const auto key = [&](std::string_view text, bool pressed) -> std::string {
        unsigned value = 0;
        int base = 10;
        // Accepts decimal or a 0x/0X hex prefix, so "press 0x04" and "press 4" both give usage 4;
        // empty text, signs, trailing characters and values above 0xFFFF give the usage error.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        }
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
            return "error: bad usage\n";
        const auto code = static_cast<uint16_t>(value);
        {
            std::lock_guard lock(m_mutex);
            // The command set changes even when the key passes through, so release-all later
            // releases it too.
            if (pressed)
                m_pressedByCommand.insert(code);
            else
                m_pressedByCommand.erase(code);
        }
        if (!PressPhysicalKey(code, pressed))
            return "passed\n";
        // A held key's reply waits until the monitor has taken the event, up to the 5-second
        // default.
        return WaitUntilHandled() ? "held\n" : "held, not handled\n";
    };
    // rfind at position 0 tests for a prefix.
    if (command.rfind("press ", 0) == 0)
        return key(command.substr(6), true);
    if (command.rfind("release ", 0) == 0)
        return key(command.substr(8), false);
    if (command == "release-all") {
        std::set<uint16_t> codes;
        {
            std::lock_guard lock(m_mutex);
            // Swapping empties the set under the lock; the releases run outside it because
            // PressPhysicalKey takes the same mutex.
            codes.swap(m_pressedByCommand);
        }
        for (uint16_t code : codes)
            if (PressPhysicalKey(code, false))
                WaitUntilHandled();
        // The count covers every key pressed by command, whether it was held or passed.
        return "released " + std::to_string(codes.size()) + "\n";
    }
    return "error: unknown command\n";
}

bool SimulatedFilterDevice::ServeCommands(const std::string& socketPath)
{
    m_server = std::make_unique<SimulatedKeyboardControl>([this](std::string_view command) { return RunCommand(command); });
    return m_server->Start(socketPath);
}

std::string SimulatedFilterControlPath()
{
    if (const char* path = std::getenv("KEYSTEAD_FILTER_CONTROL"); path && *path)
        return path;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/keystead-filter.sock";
    return "/tmp/keystead-filter-" + std::to_string(getuid()) + ".sock";
}

std::vector<FilterControlRecord> SimulatedFilterDevice::Controls() const
{
    std::lock_guard lock(m_mutex);
    return m_controls;
}

std::set<uint16_t> SimulatedFilterDevice::HeldBackCodes() const
{
    std::lock_guard lock(m_mutex);
    return m_table;
}

bool SimulatedFilterDevice::HasWaiter() const
{
    return m_events.HasWaiter();
}

bool SimulatedFilterDevice::WaitUntilHandled(int timeoutMs) const
{
    return m_events.WaitUntilDrained(timeoutMs);
}

} // namespace platform
