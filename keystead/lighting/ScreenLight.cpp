#include "lighting/ScreenLight.h"

#include <algorithm>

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
    thread_.Start(
        [this] {
            if (active_)
                CaptureOnce();
        },
        [this] { return active_ ? kCaptureMicros : std::int64_t(kIdleMs) * 1000; });
}

void ScreenLight::Stop()
{
    thread_.Stop();
}

void ScreenLight::SetActive(bool active)
{
    active_ = active;
    thread_.Wake();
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
