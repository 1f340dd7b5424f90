/*
 * Producers Push filter key events and consumers block in Wait, with all state guarded by one
 * mutex. Wait counts itself as a waiter and signals m_backToWaiting before sleeping, so
 * WaitUntilDrained can see an empty queue and a consumer back in Wait at the same moment. Cancel
 * wakes every waiter with false until ResetCancel.
 */
#include "platform/input/KeyEventQueue.h"

#include <chrono>

namespace platform {

void KeyEventQueue::Push(const FilterKeyEvent& event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
    m_wake.notify_one();
}

bool KeyEventQueue::Wait(FilterKeyEvent& event)
{
    std::unique_lock lock(m_mutex);
    ++m_waiters;
    m_backToWaiting.notify_all();
    m_wake.wait(lock, [&] { return m_cancelled || !m_events.empty(); });
    --m_waiters;
    // Cancel wins over pending events, which stay queued for the first Wait after ResetCancel.
    if (m_cancelled)
        return false;
    event = m_events.front();
    m_events.pop_front();
    return true;
}

void KeyEventQueue::Cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_wake.notify_all();
}

void KeyEventQueue::ResetCancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = false;
}

bool KeyEventQueue::HasWaiter() const
{
    std::lock_guard lock(m_mutex);
    return m_waiters > 0;
}

bool KeyEventQueue::WaitUntilDrained(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_backToWaiting.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_events.empty() && m_waiters > 0; });
}

} // namespace platform
