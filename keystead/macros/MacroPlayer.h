#pragma once
#include "device/WorkerHost.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace keystead::store { class DataStore; }

namespace keystead::softkeys {
class VHidev;
}

namespace keystead::macros {

// The time a macro is played on: monotonic microseconds, and a wait until a point of them.
// Empty members mean the steady clock and real waits that Stop cuts short.
struct PlaybackTime {
    std::function<int64_t()> now;
    std::function<void(int64_t deadlineMicros)> waitUntil;
};

// Plays a macro through the virtual device on the worker thread: its events in order, each
// followed by its delay (at least 5 ms), as many times as the macro says, releasing everything
// after each round. Each event is sent at its own offset from the start of playback (the sum of
// the delays before it), so the time spent writing and waking up does not add up over a macro.
class MacroPlayer : public keystead::device::MacroPlayer {
public:
    static constexpr int kMinimumPauseMs = 5;

    MacroPlayer(keystead::softkeys::VHidev& vhid, store::DataStore& store, PlaybackTime time = {});

    void PlayMacro(int macroId) override;
    void Stop() override;

private:
    int64_t Now() const;
    void WaitUntil(int64_t deadlineMicros);

    keystead::softkeys::VHidev& m_vhid;
    store::DataStore& m_store;
    PlaybackTime m_time;
    std::atomic<bool> m_stopped{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
};

} // namespace keystead::macros
