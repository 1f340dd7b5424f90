#pragma once
#include "lumo/Types.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The colour wheel's geometry, header only: the wheel control computes with it and the
// skin generator paints the wheel picture with it, so the two always agree.
namespace Lumo {

// Hue and saturation of a wheel point: hue counter-clockwise from the right in degrees,
// saturation the distance from the centre over the radius (capped at 1).
struct WheelPoint {
    double hue = 0;
    double saturation = 0;
};

inline WheelPoint WheelAt(Point offsetFromCentre, double radius)
{
    double hue = std::atan2(-double(offsetFromCentre.y), double(offsetFromCentre.x)) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    const double distance = std::hypot(double(offsetFromCentre.x), double(offsetFromCentre.y));
    return WheelPoint{hue, radius > 0 ? std::min(distance / radius, 1.0) : 0.0};
}

// Fully bright colour (COLORREF) of a hue in degrees and a saturation (0..1).
inline COLORREF ColorFromHueSaturation(double hue, double saturation)
{
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    saturation = std::clamp(saturation, 0.0, 1.0);
    const double h = hue / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = 1, g = x; break;
    case 1: r = x, g = 1; break;
    case 2: g = 1, b = x; break;
    case 3: g = x, b = 1; break;
    case 4: r = x, b = 1; break;
    default: r = 1, b = x; break;
    }
    auto channel = [&](double c) { return BYTE(std::lround(255.0 * (1.0 - saturation * (1.0 - c)))); };
    return RGB(channel(r), channel(g), channel(b));
}

} // namespace Lumo
