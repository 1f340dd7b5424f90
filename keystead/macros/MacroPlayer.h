#pragma once
#include "device/WorkerHost.h"

#include "platform/time/Clock.h"

#include <cstdint>
#include <stop_token>

namespace keystead::store { class DataStore; }

namespace keystead::softkeys {
class VHidev;
}

namespace keystead::macros {

// Plays a macro through the virtual device on the worker thread: its events in order, each
// followed by its delay (at least 5 ms), as many times as the macro says, releasing everything
// after each round. Each event is sent at its own offset from the start of playback (the sum of
// the delays before it), so the time spent writing and waking up does not add up over a macro.
class MacroPlayer : public keystead::device::MacroPlayer {
public:
    static constexpr int kMinimumPauseMs = 5;

    MacroPlayer(keystead::softkeys::VHidev& vhid, store::DataStore& store,
                platform::Clock& clock = platform::SystemClock());

    void PlayMacro(int macroId) override;
    void Stop() override;

private:
    keystead::softkeys::VHidev& m_vhid;
    store::DataStore& m_store;
    platform::Clock& m_clock;
    std::stop_source m_stop; // Stop is final: the player plays nothing after it
};

} // namespace keystead::macros
