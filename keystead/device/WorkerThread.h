#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/time/Clock.h"

// The worker thread base: calls the cycle body on a fixed grid of deadlines, 60 a second, until
// stopped. Sleeping until the next deadline (not a period after the work) keeps the rate
// whatever a cycle's own pauses took. A cycle that leaves nothing to do (Idle) lets the thread
// wait until Wake instead of waking 60 times a second for nothing; the grid starts again from
// that wake.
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
    // Ends an idle wait (any thread): the next cycle runs at once. A wake that comes while a
    // cycle runs is kept for the wait after it.
    void Wake();
    int Period() const { return m_period; }
    std::int64_t StartTick() const { return m_startTick; }

protected:
    // One cycle of work.
    virtual void Cycle() = 0;
    // Asked after each cycle: true when no cycle has work until the next Wake.
    virtual bool Idle() { return false; }

private:
    void Run();

    platform::Clock& m_clock;
    std::atomic<bool> m_running{false};
    int m_period = kDefaultPeriodMs;
    std::int64_t m_startTick = 0;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeSignal;
    bool m_woken = false;
    std::thread m_thread;
};

} // namespace keystead::device
