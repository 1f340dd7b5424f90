#pragma once
#include "softkeys/FilterMonitor.h"
#include "softkeys/HeadlessHost.h"
#include "softkeys/SoftKeyExecution.h"
#include "lumo/Types.h"
#include "macros/MacroPlayer.h"
#include "store/DataStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace keystead::shell {

// The running program's soft-key execution while no main window owns it: the database of the
// model loaded (at first the product configuration's default one), the main window's current profile
// and layer, the filter of the configured keyboards. ShutDown is the exit routine every way out
// of the program takes.
class ProgramSoftKeys {
public:
    ProgramSoftKeys() = default;
    ~ProgramSoftKeys();
    ProgramSoftKeys(const ProgramSoftKeys&) = delete;
    ProgramSoftKeys& operator=(const ProgramSoftKeys&) = delete;

    // Finds the virtual device (installing the driver once when it is missing), opens the filter
    // and loads the key table of the session's profile. False (and nothing runs) when the
    // virtual device is still missing. `session` is read until ShutDown; the keys of key data
    // rows post their message 1092 to `window`.
    bool Start(const std::wstring& configPath, const keystead::base::SessionState& session, Lumo::HWND window);
    // The store on the database of the model picked in the device list, and its key table.
    // False (the store as it was) when the product configuration has no keyboard of that type.
    bool LoadModel(const std::wstring& configPath, int deviceType);
    // The key table again from the current profile (after the store changed).
    void RefreshKeyTable();
    // Runs the program, web address, text or profile function of the key data row `macroValue`;
    // rows of other kinds and unknown rows do nothing.
    void RunKeyData(long long macroValue);
    // Where a key data row's profile switch goes (the key page); called on the UI thread.
    void SetProfileSwitch(std::function<void(int profileId)> switchProfile);
    // Releases every injected key for good and empties the filter's key table. Idempotent.
    void ShutDown();
    // While on, every key of the keyboard is held back by the filter and posted to `window` as
    // WM_KEYDOWN and WM_KEYUP (virtual-key code, scan code in bits 16 to 23) for a recording.
    void CaptureKeys(bool on, Lumo::HWND window);

    // Plays macros through the virtual device; null until Start found it.
    keystead::device::MacroPlayer* Player() { return m_player.get(); }
    // Where the macros that keys play go (the worker's play queue); called on the monitor thread.
    void SetMacroQueue(std::function<void(int macroId)> queue);

    // The loaded model's database (open after Start, also when the virtual device is missing).
    store::DataStore& Store() { return m_store; }

private:
    struct Host : keystead::softkeys::HeadlessSoftKeyHost {
        std::mutex queueLock; // the monitor thread queues while the window sets the queue
        std::function<void(int)> queue;
        std::function<void(int)> switchProfile;
        Lumo::HWND window{}; // set before the monitor first runs
        void QueueMacro(int macroId) override
        {
            std::lock_guard lock(queueLock);
            if (queue)
                queue(macroId);
        }
        void SwitchProfile(int profileId) override
        {
            if (switchProfile)
                switchProfile(profileId);
        }
        void PostKeyData(int macroValue) override;
    };

    store::DataStore m_store;
    Host m_host;
    platform::SdlClipboard m_clipboard;
    std::unique_ptr<keystead::softkeys::FilterMonitor> m_monitor;
    std::unique_ptr<keystead::softkeys::SoftKeyExecution> m_execution;
    std::unique_ptr<macros::MacroPlayer> m_player;
};

} // namespace keystead::shell
