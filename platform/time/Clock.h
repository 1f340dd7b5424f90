#pragma once
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

// Time for protocol pauses and cycles. Production sleeps for real; tests and benchmarks use
// the manual clock, which only moves when slept on and records every pause it was asked for.
namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic microseconds.
    virtual std::int64_t NowMicros() = 0;
    virtual void SleepMs(int ms) = 0;
    // Sleeps until the monotonic time reaches `micros` (returns at once when it has).
    virtual void SleepUntilMicros(std::int64_t micros);
    // The same, cut short when `cancel` is asked to stop; false when it was (before or during
    // the wait). A wait that a user's Stop must end (a playing macro) uses this one.
    virtual bool SleepUntilMicros(std::int64_t micros, std::stop_token cancel);
};

// The steady clock and real sleeps.
Clock& SystemClock();

class ManualClock : public Clock {
public:
    std::int64_t NowMicros() override;
    // Advances the time by the pause and records it; returns at once.
    void SleepMs(int ms) override;
    // Moves the time to `micros` when it is later; not recorded as a pause.
    void SleepUntilMicros(std::int64_t micros) override;
    using Clock::SleepUntilMicros;
    void AdvanceMicros(std::int64_t micros);
    std::vector<int> Pauses() const;
    void ClearPauses();

private:
    mutable std::mutex m_mutex;
    std::int64_t m_now = 0;
    std::vector<int> m_pauses;
};

} // namespace platform
