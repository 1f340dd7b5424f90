#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/time/Clock.h"

// The worker thread base: calls the cycle body on a fixed grid of deadlines, 60 a second, until
// stopped. Sleeping until the next deadline (not a period after the work) keeps the rate
// whatever a cycle's own pauses took.
namespace keystead::device {

class CThreadBasic {
public:
    static constexpr int kDefaultPeriodMs = 16;
    static constexpr std::int64_t kCycleMicros = 16667;

    explicit CThreadBasic(platform::Clock& clock = platform::SystemClock());
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Does nothing while the thread runs.
    void Start();
    // Clears the running flag and waits until the current cycle has ended. A derived class
    // calls it from its destructor, before the members its cycle uses go away.
    void Stop();
    bool IsRunning() const { return m_running; }
    int Period() const { return m_period; }
    std::int64_t StartTick() const { return m_startTick; }

protected:
    // One cycle of work.
    virtual void Cycle() = 0;

private:
    void Run();

    platform::Clock& m_clock;
    std::atomic<bool> m_running{false};
    int m_period = kDefaultPeriodMs;
    std::int64_t m_startTick = 0;
    std::thread m_thread;
};

} // namespace keystead::device
