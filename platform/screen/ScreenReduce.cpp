#include "platform/screen/ScreenCapture.h"

namespace platform {
namespace {

constexpr int kMidWidth = 480;
constexpr int kMidHeight = 270;

} // namespace

void ReduceScreen(const std::uint32_t* pixels, int width, int height, int stride, ScreenGrid& grid)
{
    // Column and row sums of the 480 × 270 points, per cell.
    std::array<std::array<std::uint64_t, 3>, kScreenGridColumns * kScreenGridRows> sums{};
    std::array<int, kScreenGridColumns * kScreenGridRows> counts{};
    for (int my = 0; my < kMidHeight; ++my) {
        const int y = int(std::int64_t(my) * height / kMidHeight);
        const int row = my * kScreenGridRows / kMidHeight;
        const std::uint32_t* line = pixels + std::size_t(y) * stride;
        for (int mx = 0; mx < kMidWidth; ++mx) {
            const std::uint32_t p = line[std::int64_t(mx) * width / kMidWidth];
            const int cell = (mx * kScreenGridColumns / kMidWidth) * kScreenGridRows + row;
            sums[cell][0] += p >> 16 & 0xFF;
            sums[cell][1] += p >> 8 & 0xFF;
            sums[cell][2] += p & 0xFF;
            ++counts[cell];
        }
    }
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const std::uint64_t n = counts[i] ? counts[i] : 1;
        grid[i] = std::uint32_t(sums[i][0] / n) | std::uint32_t(sums[i][1] / n) << 8 | std::uint32_t(sums[i][2] / n) << 16;
    }
}

} // namespace platform
