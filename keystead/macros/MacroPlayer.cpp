#include "macros/MacroPlayer.h"

#include "keycodes/KeyFunction.h"
#include "platform/time/ThreadTiming.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <algorithm>
#include <chrono>

using keystead::softkeys::VHidev;

using keystead::keycodes::IsConsumerCode;
using keystead::keycodes::VirtualKeyToCode;

MacroPlayer::MacroPlayer(VHidev& vhid, DataStore& store, PlaybackTime time)
    : vhid_(vhid), store_(store), time_(std::move(time))
{
}

void MacroPlayer::PlayMacro(int macroId)
{
    if (stopped_ || !vhid_.EnsureVirtualDevice())
        return;
    vhid_.ReleaseAll();
    MacroData macro;
    if (!store_.GetMacro(macroId, macro))
        return;
    const platform::PreciseTiming timing;
    int64_t deadline = -1;  // the offsets count from the first event
    for (int round = 0; round < macro.play_times; ++round) {
        std::vector<MacroRecordData> events;
        store_.GetMacroEvents(macroId, events);
        for (const auto& ev : events) {
            if (stopped_) {
                vhid_.ReleaseAll();
                return;
            }
            if (deadline < 0)
                deadline = Now();
            const int code = VirtualKeyToCode(ev.value);
            const bool press = ev.type == 2;
            if (IsConsumerCode(code))
                vhid_.SendConsumer(code, press);
            else
                vhid_.PressKey(code, press);
            deadline += int64_t{1000} * std::max(ev.delay_time, kMinimumPauseMs);
            WaitUntil(deadline);
        }
        vhid_.ReleaseAll();
    }
}

void MacroPlayer::Stop()
{
    std::lock_guard lock(stopMutex_);
    stopped_ = true;
    stopWake_.notify_all();
}

int64_t MacroPlayer::Now() const
{
    if (time_.now)
        return time_.now();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MacroPlayer::WaitUntil(int64_t deadlineMicros)
{
    if (time_.waitUntil) {
        time_.waitUntil(deadlineMicros);
        return;
    }
    // An absolute wait on the monotonic clock (pthread_cond_clockwait underneath), which Stop
    // can still cut short.
    const std::chrono::steady_clock::time_point deadline{std::chrono::microseconds(deadlineMicros)};
    std::unique_lock lock(stopMutex_);
    stopWake_.wait_until(lock, deadline, [&] { return stopped_.load(); });
}
