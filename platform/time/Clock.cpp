#include "platform/time/Clock.h"

#include <algorithm>
#include <chrono>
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
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(micros)));
    }
};

} // namespace

void Clock::SleepUntilMicros(std::int64_t micros)
{
    const std::int64_t left = micros - NowMicros();
    if (left > 0)
        SleepMs(int((left + 999) / 1000));
}

Clock& SystemClock()
{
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
    m_pauses.push_back(ms);
    if (ms > 0)
        m_now += std::int64_t{ms} * 1000;
}

void ManualClock::SleepUntilMicros(std::int64_t micros)
{
    std::lock_guard lock(m_mutex);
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
