#include "macros/MacroPlayer.h"

#include "keycodes/KeyFunction.h"
#include "platform/time/ThreadTiming.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <algorithm>
#include <chrono>

using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

namespace keystead::macros {

using keystead::softkeys::VHidev;

using keystead::keycodes::IsConsumerCode;
using keystead::keycodes::VirtualKeyToCode;

MacroPlayer::MacroPlayer(VHidev& vhid, DataStore& store, PlaybackTime time)
    : m_vhid(vhid), m_store(store), m_time(std::move(time))
{
}

void MacroPlayer::PlayMacro(int macroId)
{
    if (m_stopped || !m_vhid.EnsureVirtualDevice())
        return;
    m_vhid.ReleaseAll();
    MacroData macro;
    if (!m_store.GetMacro(macroId, macro))
        return;
    const platform::PreciseTiming timing;
    int64_t deadline = -1;  // the offsets count from the first event
    for (int round = 0; round < macro.play_times; ++round) {
        std::vector<MacroRecordData> events;
        m_store.GetMacroEvents(macroId, events);
        for (const auto& ev : events) {
            if (m_stopped) {
                m_vhid.ReleaseAll();
                return;
            }
            if (deadline < 0)
                deadline = Now();
            const int code = VirtualKeyToCode(ev.value);
            const bool press = ev.type == 2;
            if (IsConsumerCode(code))
                m_vhid.SendConsumer(code, press);
            else
                m_vhid.PressKey(code, press);
            deadline += int64_t{1000} * std::max(ev.delay_time, kMinimumPauseMs);
            WaitUntil(deadline);
        }
        m_vhid.ReleaseAll();
    }
}

void MacroPlayer::Stop()
{
    std::lock_guard lock(m_stopMutex);
    m_stopped = true;
    m_stopWake.notify_all();
}

int64_t MacroPlayer::Now() const
{
    if (m_time.now)
        return m_time.now();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MacroPlayer::WaitUntil(int64_t deadlineMicros)
{
    if (m_time.waitUntil) {
        m_time.waitUntil(deadlineMicros);
        return;
    }
    // An absolute wait on the monotonic clock (pthread_cond_clockwait underneath), which Stop
    // can still cut short.
    const std::chrono::steady_clock::time_point deadline{std::chrono::microseconds(deadlineMicros)};
    std::unique_lock lock(m_stopMutex);
    m_stopWake.wait_until(lock, deadline, [&] { return m_stopped.load(); });
}

} // namespace keystead::macros
