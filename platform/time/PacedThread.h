#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A thread that runs one step on a grid of absolute deadlines (the next one a period after the
// last, whatever the step took), until stopped. The period is asked after every step, so the
// owner can slow it down while idle, or park the thread with a period of 0 (it then sleeps
// until woken); Wake starts the next step at once.
namespace platform {

class PacedThread {
public:
    using Step = std::function<void()>;
    using Period = std::function<std::int64_t()>; // microseconds; 0 or less: until woken

    PacedThread() = default;
    ~PacedThread();
    PacedThread(const PacedThread&) = delete;
    PacedThread& operator=(const PacedThread&) = delete;

    // Does nothing while the thread runs.
    void Start(Step step, Period period);
    // Waits until the current step has ended.
    void Stop();
    void Wake();

private:
    void Run();

    Step m_step;
    Period m_period;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_woken = false;
    std::thread m_thread;
};

} // namespace platform
