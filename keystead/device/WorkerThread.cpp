/*
 * Start launches Run on a new thread. Run alternates Cycle with either a sleep to the next 16667
 * µs deadline or, when Idle, a condition-variable wait that Wake or Stop ends. m_running is atomic
 * and checked around each cycle, so Stop from another thread ends the loop after the current
 * cycle.
 */
#include "device/WorkerThread.h"

namespace keystead::device {

CThreadBasic::CThreadBasic(platform::Clock& clock) : m_clock(clock) {}

CThreadBasic::~CThreadBasic()
{
    Stop();
}

void CThreadBasic::Start()
{
    if (m_running)
        return;
    // Assigning a new thread to a joinable std::thread terminates the program, so the finished
    // thread is joined first.
    if (m_thread.joinable())
        m_thread.join(); // a thread that was stopped before
    m_period = kDefaultPeriodMs;
    m_startTick = m_clock.NowMicros() / 1000;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void CThreadBasic::Run()
{
    std::int64_t deadline = m_clock.NowMicros();
    while (m_running) {
        Cycle();
        if (!m_running)
            break;
        if (Idle()) {
            std::unique_lock lock(m_wakeMutex);
            // A Wake that arrived during the cycle left m_woken set, so this wait returns at once.
            m_wakeSignal.wait(lock, [this] { return m_woken || !m_running; });
            m_woken = false;
            deadline = m_clock.NowMicros();
            continue;
        }
        deadline += kCycleMicros;
        const std::int64_t now = m_clock.NowMicros();
        if (deadline < now) // a long task: the next deadline of the grid, no burst of cycles
            deadline += ((now - deadline) / kCycleMicros + 1) * kCycleMicros;
        m_clock.SleepUntilMicros(deadline);
    }
}

void CThreadBasic::Wake()
{
    std::lock_guard lock(m_wakeMutex);
    m_woken = true;
    m_wakeSignal.notify_one();
}

void CThreadBasic::Stop()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_running = false;
        m_wakeSignal.notify_one();
    }
    // There is no join when Stop is called on the worker thread itself, where joining would throw.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace keystead::device
