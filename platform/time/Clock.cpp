/*
 * Supplies the real monotonic clock and a manual clock behind the Clock interface. SteadyClock
 * reads std::chrono::steady_clock and sleeps to absolute CLOCK_MONOTONIC deadlines, either with
 * clock_nanosleep or with a condition-variable wait that a stop request ends. The base Clock turns
 * an absolute deadline into SleepMs of the time left, rounded up to whole milliseconds.
 * ManualClock guards its time and its pause list with one mutex, and only SleepMs records a pause.
 */
#include "platform/time/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SteadyClock : public Clock {
public:
    std::int64_t NowMicros() override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void SleepMs(int ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void SleepUntilMicros(std::int64_t micros) override
    {
        // One absolute sleep on the clock NowMicros reads (steady_clock is CLOCK_MONOTONIC):
        // no reading of the time around it, and no drift when the sleep starts late.
        const timespec until{time_t(micros / 1000000), long(micros % 1000000) * 1000};
        // clock_nanosleep returns the error number rather than setting errno; after a signal the
        // same absolute deadline is slept on again.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    bool SleepUntilMicros(std::int64_t micros, std::stop_token cancel) override
    {
        // An absolute wait on the monotonic clock that a stop request wakes at once.
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // The predicate is always false, so only the deadline or the stop token's callback ends
        // the wait; the local mutex and variable are never notified otherwise.
        wake.wait_until(lock, cancel, std::chrono::steady_clock::time_point(std::chrono::microseconds(micros)),
                        [] { return false; });
        // wait_until returns the predicate's false either way, so the token is asked again to tell
        // a stop from a reached deadline.
        return !cancel.stop_requested();
    }
};

} // namespace

void Clock::SleepUntilMicros(std::int64_t micros)
{
    // Rounding up means it never returns early: 1500 µs left gives SleepMs(2); a deadline already
    // passed sleeps not at all.
    const std::int64_t left = micros - NowMicros();
    if (left > 0)
        SleepMs(int((left + 999) / 1000));
}

bool Clock::SleepUntilMicros(std::int64_t micros, std::stop_token cancel)
{
    if (cancel.stop_requested())
        return false;
    // This sleep cannot be cut short, so a stop is only seen once it ends.
    SleepUntilMicros(micros);
    return !cancel.stop_requested();
}

Clock& SystemClock()
{
    // A function-local static: built once on first use, and every caller gets the same object.
    static SteadyClock clock;
    return clock;
}

std::int64_t ManualClock::NowMicros()
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void ManualClock::SleepMs(int ms)
{
    std::lock_guard lock(m_mutex);
    // Every requested pause is recorded, even zero or negative ones, but only positive ones move
    // the time.
    m_pauses.push_back(ms);
    if (ms > 0)
        m_now += std::int64_t{ms} * 1000;
}

void ManualClock::SleepUntilMicros(std::int64_t micros)
{
    std::lock_guard lock(m_mutex);
    // The time never moves backwards.
    m_now = std::max(m_now, micros);
}

void ManualClock::AdvanceMicros(std::int64_t micros)
{
    std::lock_guard lock(m_mutex);
    m_now += micros;
}

std::vector<int> ManualClock::Pauses() const
{
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

void ManualClock::ClearPauses()
{
    std::lock_guard lock(m_mutex);
    m_pauses.clear();
}

} // namespace platform
