/*
 * Runs a step repeatedly on its own thread, with the step and the period query called outside the
 * mutex and the waiting done under it. Each deadline is the last one plus the period, reset to now
 * when a step runs late, when the thread is parked or when it is woken. Stop clears m_running and
 * notifies, then joins, so a Stop takes effect only after the current step ends.
 */
#include "platform/time/PacedThread.h"

#include <chrono>

namespace platform {

PacedThread::~PacedThread()
{
    // The thread calls through `this`, so it must be joined before the members go.
    Stop();
}

void PacedThread::Start(Step step, Period period)
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    m_step = std::move(step);
    m_period = std::move(period);
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void PacedThread::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
        m_wake.notify_all();
    }
    // Joined outside the lock, since Run needs the mutex to see m_running turn false.
    m_thread.join();
}

void PacedThread::Wake()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_wake.notify_all();
}

void PacedThread::Run()
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now();
    std::unique_lock lock(m_mutex);
    while (m_running) {
        // The mutex is released during the step, so Wake and Stop never wait for a step.
        lock.unlock();
        m_step();
        const std::int64_t micros = m_period();
        lock.lock();
        const auto woken = [this] { return !m_running || m_woken; };
        if (micros <= 0) {
            m_wake.wait(lock, woken); // parked: nothing to do until the owner says so
            deadline = Clock::now();
        } else {
            deadline += std::chrono::microseconds(micros);
            const auto now = Clock::now();
            if (deadline < now)
                deadline = now; // a late step: no burst of steps to catch up
            m_wake.wait_until(lock, deadline, woken);
        }
        // A Wake that arrived while stepping is seen here too, and it restarts the grid at now
        // instead of waiting out the period.
        if (m_woken) {
            m_woken = false;
            deadline = Clock::now();
        }
    }
}

} // namespace platform
