/*
 * Keeps both FIFOs under one mutex, so pushes from the interface thread or the filter monitor
 * never interleave with the worker's pops. FrontTask only peeks, which lets a task stay queued
 * while it runs.
 */
#include "device/WorkerQueues.h"

namespace keystead::device {

void WorkerQueues::SetPushListener(std::function<void()> listener)
{
    std::lock_guard lock(m_lock);
    m_pushed = std::move(listener);
}

void WorkerQueues::PushTask(int task)
{
    std::lock_guard lock(m_lock);
    TaskQueue.push_back(task);
    // The listener runs while the lock is held, so it must not push again, since the mutex is not
    // recursive; clearing it under the same lock means it is never called after clearing.
    if (m_pushed)
        m_pushed();
}

std::optional<int> WorkerQueues::FrontTask() const
{
    std::lock_guard lock(m_lock);
    if (TaskQueue.empty())
        return std::nullopt;
    return TaskQueue.front();
}

void WorkerQueues::PopTask()
{
    std::lock_guard lock(m_lock);
    // Popping an empty queue does nothing.
    if (!TaskQueue.empty())
        TaskQueue.pop_front();
}

bool WorkerQueues::TaskQueueEmpty() const
{
    std::lock_guard lock(m_lock);
    return TaskQueue.empty();
}

std::deque<int> WorkerQueues::Tasks() const
{
    std::lock_guard lock(m_lock);
    // Returns a copy, so the caller reads the tasks without holding the lock.
    return TaskQueue;
}

void WorkerQueues::PushPlay(int macroId)
{
    std::lock_guard lock(m_lock);
    PlayQueue.push_back(macroId);
    if (m_pushed)
        m_pushed();
}

std::optional<int> WorkerQueues::PopPlay()
{
    std::lock_guard lock(m_lock);
    if (PlayQueue.empty())
        return std::nullopt;
    const int macroId = PlayQueue.front();
    PlayQueue.pop_front();
    return macroId;
}

bool WorkerQueues::PlayQueueEmpty() const
{
    std::lock_guard lock(m_lock);
    return PlayQueue.empty();
}

} // namespace keystead::device
