#include "platform/time/PacedThread.h"

#include <chrono>

namespace platform {

PacedThread::~PacedThread()
{
    Stop();
}

void PacedThread::Start(Step step, Period period)
{
    std::lock_guard lock(mutex_);
    if (running_)
        return;
    step_ = std::move(step);
    period_ = std::move(period);
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void PacedThread::Stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        wake_.notify_all();
    }
    thread_.join();
}

void PacedThread::Wake()
{
    std::lock_guard lock(mutex_);
    woken_ = true;
    wake_.notify_all();
}

void PacedThread::Run()
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now();
    std::unique_lock lock(mutex_);
    while (running_) {
        lock.unlock();
        step_();
        const auto period = std::chrono::microseconds(period_());
        lock.lock();
        deadline += period;
        const auto now = Clock::now();
        if (deadline < now)
            deadline = now; // a late step: no burst of steps to catch up
        wake_.wait_until(lock, deadline, [this] { return !running_ || woken_; });
        if (woken_) {
            woken_ = false;
            deadline = Clock::now();
        }
    }
}

} // namespace platform
