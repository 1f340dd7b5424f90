#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// One piece of update work on a thread of its own, so that a slow or silent server never
// holds up the worker thread: the worker starts it, is told when it has ended and takes its
// result then. The owner makes the work end (cancels its transfers) before destroying it.
namespace keystead::update {

template <typename Result>
class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob() { Join(); }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs `work` unless the job runs or its result waits; `ended` is called on the job's
    // thread once the result can be taken. False when nothing was started.
    bool Start(std::function<Result()> work, std::function<void()> ended)
    {
        std::unique_lock lock(m_mutex);
        if (m_running || m_result)
            return false;
        m_running = true;
        lock.unlock();
        Join();
        m_thread = std::thread([this, work = std::move(work), ended = std::move(ended)] {
            Result result = work();
            {
                std::lock_guard done(m_mutex);
                m_result = std::move(result);
                m_running = false;
            }
            ended();
        });
        return true;
    }

    // True while the work runs or its result waits to be taken.
    bool Busy() const
    {
        std::lock_guard lock(m_mutex);
        return m_running || m_result;
    }
    bool Running() const
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }

    // The result of the ended work, once; nothing while it runs or when none waits.
    std::optional<Result> Take()
    {
        std::lock_guard lock(m_mutex);
        std::optional<Result> result = std::move(m_result);
        m_result.reset();
        return result;
    }

private:
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    mutable std::mutex m_mutex;
    bool m_running = false;
    std::optional<Result> m_result;
    std::thread m_thread;
};

} // namespace keystead::update
