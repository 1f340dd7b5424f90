#include "device/WorkerThread.h"

namespace keystead::device {

CThreadBasic::CThreadBasic(platform::Clock& clock) : clock_(clock) {}

CThreadBasic::~CThreadBasic()
{
    Stop();
}

void CThreadBasic::Start()
{
    if (running_)
        return;
    if (thread_.joinable())
        thread_.join(); // a thread that was stopped before
    period_ = kDefaultPeriodMs;
    startTick_ = clock_.NowMicros() / 1000;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void CThreadBasic::Run()
{
    std::int64_t deadline = clock_.NowMicros();
    while (running_) {
        Cycle();
        if (!running_)
            break;
        deadline += kCycleMicros;
        const std::int64_t now = clock_.NowMicros();
        if (deadline < now) // a long task: the next deadline of the grid, no burst of cycles
            deadline += ((now - deadline) / kCycleMicros + 1) * kCycleMicros;
        clock_.SleepUntilMicros(deadline);
    }
}

void CThreadBasic::Stop()
{
    running_ = false;
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace keystead::device
