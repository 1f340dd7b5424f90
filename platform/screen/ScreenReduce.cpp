/*
 * Downsamples a 32-bit pixel buffer to 480 by 270 points by nearest-pixel sampling, then averages
 * those points into the 18 by 6 grid. Each cell is stored at column × 6 + row, with red in the low
 * byte.
 */
#include "platform/screen/ScreenCapture.h"

#include <array>

namespace platform {
namespace {

constexpr int kMidWidth = 480;
constexpr int kMidHeight = 270;

} // namespace

void ReduceScreen(const std::uint32_t* pixels, int width, int height, int stride, ScreenGrid& grid)
{
    if (width <= 0 || height <= 0)
        return;
    // Where each of the 480 points of a row reads, and where each cell column's points begin:
    // computed once per call, so the pixel loop has no division and sums in registers.
    std::array<int, kMidWidth> xs{};
    std::array<int, kScreenGridColumns + 1> firstPoint{};
    for (int mx = 0; mx < kMidWidth; ++mx)
        xs[mx] = int(std::int64_t(mx) * width / kMidWidth);
    for (int c = 0; c <= kScreenGridColumns; ++c)
        firstPoint[c] = (c * kMidWidth + kScreenGridColumns - 1) / kScreenGridColumns;
    std::array<std::array<std::uint32_t, 3>, kScreenGridColumns * kScreenGridRows> sums{};
    std::array<int, kScreenGridColumns * kScreenGridRows> counts{};
    for (int my = 0; my < kMidHeight; ++my) {
        const int y = int(std::int64_t(my) * height / kMidHeight);
        // Each grid row gets 270 / 6 = 45 points: point 44 falls in row 0 and point 45 in row 1.
        const int row = my * kScreenGridRows / kMidHeight;
        const std::uint32_t* line = pixels + std::size_t(y) * stride;
        for (int c = 0; c < kScreenGridColumns; ++c) {
            std::uint32_t r = 0, g = 0, b = 0;
            for (int mx = firstPoint[c]; mx < firstPoint[c + 1]; ++mx) {
                const std::uint32_t p = line[xs[mx]];
                r += p >> 16 & 0xFF;
                g += p >> 8 & 0xFF;
                b += p & 0xFF;
            }
            const int cell = c * kScreenGridRows + row;
            sums[cell][0] += r;
            sums[cell][1] += g;
            sums[cell][2] += b;
            // Counts sampled points, not distinct pixels, so on a screen narrower than 480 a pixel
            // counts once for every time it is sampled.
            counts[cell] += firstPoint[c + 1] - firstPoint[c];
        }
    }
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // The guard only avoids division by zero. Channels flip from 0x00RRGGBB input to red in
        // the low byte of the output.
        const std::uint64_t n = counts[i] ? counts[i] : 1;
        grid[i] = std::uint32_t(sums[i][0] / n) | std::uint32_t(sums[i][1] / n) << 8 | std::uint32_t(sums[i][2] / n) << 16;
    }
}

} // namespace platform
