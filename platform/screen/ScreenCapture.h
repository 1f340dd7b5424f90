#pragma once
#include <array>
#include <cstdint>
#include <memory>

// Capture of the desktop, reduced to a coarse grid of colours for the screen lighting: the
// screen is first reduced to 480 × 270 pixels, then to 18 × 6 cells.
namespace platform {

inline constexpr int kScreenGridColumns = 18;
inline constexpr int kScreenGridRows = 6;
// Cell (column c, row r) at c × rows + r, as COLORREF (red in the low byte).
using ScreenGrid = std::array<std::uint32_t, kScreenGridColumns * kScreenGridRows>;

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // One capture into `grid`; false (grid untouched) when the screen cannot be read.
    virtual bool Capture(ScreenGrid& grid) = 0;
};

// The X11 screen of $DISPLAY (MIT-SHM where the server offers it); null without a display.
std::unique_ptr<ScreenCapture> OpenX11ScreenCapture();

// The two reduction steps on a 32-bit image (0x00RRGGBB pixels, `stride` pixels a row): the
// nearest pixel of each of 480 × 270 points, then the mean of each 18 × 6 cell of those.
void ReduceScreen(const std::uint32_t* pixels, int width, int height, int stride, ScreenGrid& grid);

} // namespace platform
