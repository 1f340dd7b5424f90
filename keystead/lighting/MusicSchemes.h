#pragma once
#include <array>
#include <cstdint>

// The 21 colour schemes (0 to 20) of the music lighting's 256 × 64 images, as COLORREF values
// (red in the low byte), row 0 at the top.
namespace keystead::lighting {

inline constexpr int kImageWidth = 256;
inline constexpr int kImageHeight = 64;
inline constexpr int kSchemeCount = 21;
using MusicImage = std::array<std::uint32_t, kImageWidth * kImageHeight>;

// Draws `scheme` at `brightness` percent (each channel × int(b × 2.55) / 256) with the rotating
// hue in degrees. Unknown schemes draw black.
void DrawScheme(int scheme, int brightness, double hue, MusicImage& image);

// Full saturation and value at `hue` degrees (any value; taken modulo 360).
std::uint32_t HueColour(double hue);

} // namespace keystead::lighting
