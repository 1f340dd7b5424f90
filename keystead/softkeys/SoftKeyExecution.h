#pragma once
#include "base/SessionState.h"
#include "platform/desktop/Clipboard.h"
#include "platform/process/Shell.h"
#include "platform/time/Clock.h"
#include "softkeys/FilterMonitor.h"
#include "softkeys/VHidev.h"
#include "store/Records.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace keystead::store { class DataStore; }

// What the software key execution asks of the main window.
namespace keystead::softkeys {

class DriverInstaller;

class SoftKeyHost {
public:
    virtual ~SoftKeyHost() = default;
    // Appends a macro to the worker's play queue (under the queue lock).
    virtual void QueueMacro(int macroId) = 0;
    // Makes the profile current and shows its assignments on the keyboard picture.
    virtual void SwitchProfile(int profileId) = 0;
    // Asks the main window to run a key data row (program, web page, text, profile switch) on its
    // own thread: message 1092 with the row's id. Called on the monitor thread.
    virtual void PostKeyData(int macroValue) = 0;
};

// Carries out key functions on the PC: keeps the filter's key table in step with the current
// profile's assignments, and answers each key event of the filter with injections through the
// virtual device or a macro for the worker. The current profile and layer are the session's.
class SoftKeyExecution {
public:
    SoftKeyExecution(VHidev& vhid, FilterMonitor& monitor, store::DataStore& store, const keystead::base::SessionState& session,
                     SoftKeyHost& host, platform::Clipboard& clipboard, platform::Shell& shell,
                     platform::Clock& clock = platform::SystemClock());

    // Start-up: finds the virtual device, reinstalling the drivers once when it is missing, then
    // registers the key-event handler and opens the filter. False when the virtual device is still
    // missing: the caller then shows the driver error and ends the program.
    bool Start(DriverInstaller& installer);
    // The rest of start-up once the virtual device is open: releases everything, registers the
    // key-event handler and opens the filter.
    void Connect();
    // Sends the current profile's assigned keys to the filter and restarts the monitor. The
    // window's thread and the worker both refresh; one refresh runs at a time (not from the
    // monitor thread's own key event, which the refresh waits for).
    void RefreshKeyTable();
    // While a macro is being recorded: every key of the keyboard page (codes 4 to 231) is held
    // back and handed to `sink` on the monitor thread instead of its assignment, so recording
    // sees the keyboard whatever window has the focus. An empty sink returns to the key table.
    using KeySink = std::function<void(uint16_t keyCode, bool pressed)>;
    void RecordKeys(KeySink sink);
    // The key-event handler (monitor thread). Nonzero when the key has an assignment.
    int OnFilterKeyEvent(uint8_t byte2, uint16_t keyCode, bool pressed);
    // Runs the program, web address, text or profile function of a t_key_otherdata row.
    void RunKeyOtherData(int macroValue);
    // Pastes the text through the clipboard and Ctrl+V on the virtual device.
    void TypeText(const std::wstring& text);
    // The exit routine (every way out of the program): stops the monitor, empties the filter's key table and
    // releases every injected key for good.
    void ShutDown();

    // key_code -> assignment of the current key table.
    const std::map<int, store::KeyMacroData>& KeyMap() const { return m_keyMap; }

private:
    void RefreshKeyTableLocked();
    void Execute(const store::KeyMacroData& key, bool pressed);

    VHidev& m_vhid;
    FilterMonitor& m_monitor;
    store::DataStore& m_store;
    const keystead::base::SessionState& m_session;
    SoftKeyHost& m_host;
    platform::Clipboard& m_clipboard;
    platform::Shell& m_shell;
    platform::Clock& m_clock; // the pauses of shortcuts and typed text
    std::map<int, store::KeyMacroData> m_keyMap;
    // Keys of key data rows that are down (monitor thread): a row runs once per press.
    std::set<int> m_keyDataDown;
    KeySink m_sink; // changed only while the monitor is stopped
    // The monitor's stop and start, the key table and the key map change together: two refreshes
    // interleaved would let one start the monitor the other was stopping, which then never ends.
    std::mutex m_refreshLock;
};

// The key table for a list of assignments: one entry per assignment in list order, at most 256.
// Assignments beyond the table's room are left out of the map too, so they are neither held back
// nor executed.
platform::KeyTable BuildKeyTable(const std::vector<store::KeyMacroData>& assignments, std::map<int, store::KeyMacroData>& keyMap);

} // namespace keystead::softkeys
