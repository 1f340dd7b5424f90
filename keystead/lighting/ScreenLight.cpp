#include "lighting/ScreenLight.h"

#include <algorithm>
#include <chrono>

namespace keystead::lighting {

ScreenLight::ScreenLight(platform::ScreenCapture* capture) : capture_(capture) {}

ScreenLight::~ScreenLight()
{
    Stop();
}

void ScreenLight::Start(int columns, int rows)
{
    columns_ = std::clamp(columns, 0, kMaxGridColumns);
    rows_ = std::clamp(rows, 0, kMaxGridRows);
    std::lock_guard lock(runMutex_);
    if (running_)
        return;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void ScreenLight::Stop()
{
    {
        std::lock_guard lock(runMutex_);
        if (!running_)
            return;
        running_ = false;
        wake_.notify_all();
    }
    thread_.join();
}

void ScreenLight::SetActive(bool active)
{
    active_ = active;
    std::lock_guard lock(runMutex_);
    wake_.notify_all();
}

void ScreenLight::Run()
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now();
    std::unique_lock lock(runMutex_);
    while (running_) {
        const bool active = active_;
        if (active) {
            lock.unlock();
            CaptureOnce();
            lock.lock();
            deadline += std::chrono::microseconds(kCaptureMicros);
            if (deadline < Clock::now())
                deadline = Clock::now();
        } else {
            deadline = Clock::now() + std::chrono::milliseconds(kIdleMs);
        }
        wake_.wait_until(lock, deadline, [&] { return !running_ || active_ != active; });
        if (active_ != active)
            deadline = Clock::now();
    }
}

bool ScreenLight::CaptureOnce()
{
    if (!capture_ || !capture_->Capture(grid_))
        return false;
    const int columns = columns_;
    const int rows = rows_;
    std::lock_guard lock(cellMutex_);
    std::uint32_t last = 0; // black before the first readable cell
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // Cells beyond the 18 × 6 grid repeat the last readable colour of this pass.
            if (c < platform::kScreenGridColumns && r < platform::kScreenGridRows)
                last = grid_[c * platform::kScreenGridRows + r];
            cells_[c * kMaxGridRows + r] = last;
        }
    ++passes_;
    return true;
}

std::uint32_t ScreenLight::Cell(int column, int row) const
{
    if (column < 0 || column >= kMaxGridColumns || row < 0 || row >= kMaxGridRows)
        return 0;
    std::lock_guard lock(cellMutex_);
    return cells_[column * kMaxGridRows + row];
}

} // namespace keystead::lighting
