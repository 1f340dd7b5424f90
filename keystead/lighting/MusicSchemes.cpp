/*
 * Renders a scheme number into a 256 × 64 image, then scales every pixel by the brightness.
 * Depending on the scheme, the image is a solid fill, a gradient, a scrolling rainbow, a radial
 * hue wheel or one rotating colour. Colours are packed with red in the low byte. The angle and hue
 * tables for the radial schemes are built on first use and shared by later calls.
 */
#include "lighting/MusicSchemes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace keystead::lighting {
namespace {

// Each channel is masked to 8 bits before packing.
constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return std::uint32_t(r & 0xFF) | std::uint32_t(g & 0xFF) << 8 | std::uint32_t(b & 0xFF) << 16;
}

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kYellow = Rgb(255, 255, 0);
constexpr std::uint32_t kGreen = Rgb(0, 255, 0);
constexpr std::uint32_t kCyan = Rgb(0, 255, 255);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
constexpr std::uint32_t kMagenta = Rgb(255, 0, 255);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);

// Schemes 1 to 8: one colour.
constexpr std::array<std::uint32_t, 9> kSolid = {
    0, kWhite, kRed, Rgb(255, 64, 0), kYellow, kGreen, kCyan, kBlue, Rgb(64, 0, 255)};

std::vector<std::uint32_t> GradientOf(int scheme)
{
    switch (scheme) {
    case 9: return {kGreen, kYellow, kRed};
    case 10: return {kGreen, kWhite, kRed};
    case 11: return {kBlue, kCyan, kWhite};
    case 12: return {kRed, kWhite, kBlue};
    case 13: return {kRed, kYellow, kGreen, kCyan, kBlue, kMagenta};
    case 14: return {kMagenta, kBlue, kCyan, kGreen, kYellow, kRed};
    default: return {};
    }
}

std::uint32_t SineRainbow(int x, double hue)
{
    // Multiplying by about 360/255 spreads the 256 columns over one turn, and subtracting the hue
    // scrolls the rainbow.
    const double a = double(int(x * 1.4117647 - hue) % 360) / 360.0 * 2 * 3.14;
    // Three sines about 120 degrees (2.0933 rad) apart give phase-shifted channels in 0 to 254.
    return Rgb(int((std::sin(a) + 1) * 127), int((std::sin(a - 2.0933335) + 1) * 127),
        int((std::sin(a + 2.0933335) + 1) * 127));
}

void DrawGradient(const std::vector<std::uint32_t>& colours, MusicImage& image)
{
    const int k = int(colours.size());
    for (int x = 0; x < kImageWidth; ++x) {
        // Row 0 is a V: with 3 colours, x = 0 gives index 2, x = 64 gives 1, x = 127 and 128 give
        // 0, and x = 255 gives 2.
        const int top = x >= 128 ? int((x - 128) * k / 128.0) : std::min(int(k - k / 128.0 * x), k - 1);
        image[x] = colours[std::clamp(top, 0, k - 1)];
    }
    for (int y = 1; y < kImageHeight; ++y) {
        // Rows 1 to 63 are solid and step from the last colour at the top to the first at the
        // bottom; with 3 colours, y = 1 gives index 2 and y = 63 gives 0.
        const int index = std::clamp(int(k - k / 63.0 * y), 0, k - 1);
        std::fill_n(image.begin() + y * kImageWidth, kImageWidth, colours[index]);
    }
}

// Angle of every pixel around (cx, cy) in whole degrees plus 180, computed once.
struct AngleTable {
    std::array<std::uint16_t, kImageWidth * kImageHeight> degrees{};
    AngleTable(double cx, double cy)
    {
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                degrees[y * kImageWidth + x] =
                    std::uint16_t(int(std::atan2(y - cy, x - cx) * 180 / std::numbers::pi + 180) % 360);
    }
};

// Full-saturation colours of the whole degrees.
struct HueTable {
    std::array<std::uint32_t, 360> colours{};
    HueTable()
    {
        for (int h = 0; h < 360; ++h)
            colours[h] = HueColour(h);
    }
};

// Hue around the point plus the rotating hue (whole degrees).
void DrawRadial(bool centreRow, double hue, MusicImage& image)
{
    // Centre (128, 32) is the image middle, used by scheme 17; (128, 64) is the middle of the
    // bottom edge, used by scheme 18.
    static const AngleTable around32(128, 32);
    static const AngleTable around64(128, 64);
    static const HueTable hues;
    const AngleTable& table = centreRow ? around32 : around64;
    // Folds negative hues into range, e.g. -30 becomes 330.
    const int turn = ((int(hue) % 360) + 360) % 360;
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = hues.colours[(table.degrees[i] + turn) % 360];
}

std::uint32_t Dim(std::uint32_t c, int factor)
{
    // Dividing by 256 means even factor 255 scales 255 to 254.
    return Rgb(int(c & 0xFF) * factor / 256, int(c >> 8 & 0xFF) * factor / 256, int(c >> 16 & 0xFF) * factor / 256);
}

} // namespace

std::uint32_t HueColour(double hue)
{
    double h = std::fmod(hue, 360.0);
    if (h < 0)
        h += 360;
    // h can equal 360 after 360 is added to a tiny negative remainder, so the sector is capped at
    // 5.
    const int sector = std::min(int(h / 60), 5);
    const double f = h / 60 - sector;
    // E.g. hue 90: sector 1, f = 0.5, up = 127, down = 128, giving Rgb(128, 255, 0).
    const int up = int(255 * f);
    const int down = 255 - up;
    switch (sector) {
    case 0: return Rgb(255, up, 0);
    case 1: return Rgb(down, 255, 0);
    case 2: return Rgb(0, 255, up);
    case 3: return Rgb(0, down, 255);
    case 4: return Rgb(up, 0, 255);
    default: return Rgb(255, 0, down);
    }
}

void DrawScheme(int scheme, int brightness, double hue, MusicImage& image)
{
    // Schemes 0 to 8 are solid fills, with 0 black.
    if (scheme >= 0 && scheme < int(kSolid.size())) {
        image.fill(kSolid[scheme]);
    } else if (scheme >= 9 && scheme <= 14) {
        DrawGradient(GradientOf(scheme), image);
    } else if (scheme == 15 || scheme == 16) {
        for (int x = 0; x < kImageWidth; ++x) {
            // Scheme 16 runs the hue wheel in reverse across the columns.
            const std::uint32_t c = scheme == 15 ? SineRainbow(x, hue) : HueColour(256 - x + hue);
            for (int y = 0; y < kImageHeight; ++y)
                image[y * kImageWidth + x] = c;
        }
    } else if (scheme == 17 || scheme == 18) {
        DrawRadial(scheme == 17, hue, image);
    } else if (scheme == 19) {
        image.fill(HueColour(hue));
    } else if (scheme == 20) {
        // Scheme 20 fills the whole image with the sine rainbow's column-1 colour.
        image.fill(SineRainbow(1, hue));
    } else {
        image.fill(0);
    }
    // Brightness 50 gives factor int(127.5) = 127, so each channel is multiplied by 127/256.
    const int factor = int(std::clamp(brightness, 0, 100) * 2.55);
    for (std::uint32_t& c : image)
        c = Dim(c, factor);
}

} // namespace keystead::lighting
