/*
 * Implements macro playback on one shared timeline: the first sent event sets the start, and each
 * event's delay pushes the deadline on, across all rounds.
 */
#include "macros/MacroPlayer.h"

#include "keycodes/KeyFunction.h"
#include "platform/time/ThreadTiming.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <algorithm>

using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

namespace keystead::macros {

using keystead::softkeys::VHidev;

using keystead::keycodes::IsConsumerCode;
using keystead::keycodes::VirtualKeyToCode;

MacroPlayer::MacroPlayer(VHidev& vhid, DataStore& store, platform::Clock& clock)
    : m_vhid(vhid), m_store(store), m_clock(clock)
{
}

void MacroPlayer::PlayMacro(int macroId)
{
    // Once Stop has been called, or when the virtual device cannot be ensured, nothing is sent.
    if (m_stop.stop_requested() || !m_vhid.EnsureVirtualDevice())
        return;
    m_vhid.ReleaseAll();
    MacroData macro;
    if (!m_store.GetMacro(macroId, macro))
        return;
    const platform::PreciseTiming timing;
    // Set only at the first event and never reset between rounds, so each round continues the
    // timeline of the one before.
    int64_t deadline = -1;  // the offsets count from the first event
    for (int round = 0; round < macro.play_times; ++round) {
        std::vector<MacroRecordData> events;
        // The events are read again for each round. A play count of zero or less sends nothing.
        m_store.GetMacroEvents(macroId, events);
        for (const auto& ev : events) {
            if (m_stop.stop_requested()) {
                m_vhid.ReleaseAll();
                return;
            }
            if (deadline < 0)
                deadline = m_clock.NowMicros();
            const int code = VirtualKeyToCode(ev.value);
            // Type 2 is the press that MacroRecorder writes; any other type is sent as a release.
            const bool press = ev.type == 2;
            if (IsConsumerCode(code))
                m_vhid.SendConsumer(code, press);
            else
                m_vhid.PressKey(code, press);
            // For example, a delay of 0 still adds 5000 µs, and a delay of 20 adds 20000 µs.
            deadline += int64_t{1000} * std::max(ev.delay_time, kMinimumPauseMs);
            // When the sleep returns false, all keys are released and playback ends.
            if (!m_clock.SleepUntilMicros(deadline, m_stop.get_token())) {
                m_vhid.ReleaseAll();
                return;
            }
        }
        m_vhid.ReleaseAll();
    }
}

void MacroPlayer::Stop()
{
    m_stop.request_stop();
}

} // namespace keystead::macros
