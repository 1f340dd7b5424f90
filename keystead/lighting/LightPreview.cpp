/*
 * Builds preview frames of a lighting effect for the keyboard picture in two steps.
 * PreviewSettingsFrom turns a stored mode's row into settings: the effect from the number in its
 * name, the colour from whichever colour function bit is set, the direction and the six zone
 * colours. LightPreview::Generate then turns those settings and the key rectangles into one flat
 * array of colours, frame after frame and key after key. Key centres are first scaled into the
 * unit square, and each effect gives every key a colour and a level per frame. Scattered moments
 * come from a fixed integer mix, so equal inputs always give equal frames.
 */
#include "lighting/LightPreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/LightingParams.h"
#include "store/Records.h"

using keystead::store::LightData;

namespace keystead::lighting {

namespace {

// Frames per loop for the cycling effects; Generate's t runs from 0 to 31/32, so each hue cycle or
// wave makes exactly one turn per loop.
constexpr int kCycleFrames = 32;
// Raindrops and Reactive loop over 48 frames. A drop fades over 6 frames and a press over 10; a
// press starts every 4 frames, which gives 12 presses per loop.
constexpr int kDropFrames = 48;
constexpr int kDropFade = 6;
constexpr int kPressEvery = 4;
constexpr int kPressFade = 10;

// Local copies of bits from the Func namespace in LightModeEditor.h; the two sets of values must
// stay equal.
constexpr int kFuncDirectionLeftRight = 0x04;
constexpr int kFuncDirectionUpDown = 0x08;
constexpr int kFuncColourPanel = 0x10;
constexpr int kFuncSingleColour = 0x20;
constexpr int kFuncPresets1 = 0x40;
constexpr int kFuncPresets2 = 0x80;
constexpr int kFuncPresets3 = 0x1000;
constexpr int kFuncZones = 0x800;

// Channels are given as 0 to 1 and packed with red in the low byte, green next and blue in bits 16
// to 23. Values outside 0 to 1 are clamped, so 1.2 gives 255.
std::uint32_t Rgb(double r, double g, double b)
{
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// The level is clamped to 0 to 1 and multiplies every channel; 0x0000FF at level 0.5 gives a red
// of 128, from lround(127.5).
std::uint32_t Scaled(std::uint32_t colour, double level)
{
    level = std::clamp(level, 0.0, 1.0);
    return Rgb((colour & 0xFF) / 255.0 * level, (colour >> 8 & 0xFF) / 255.0 * level,
               (colour >> 16 & 0xFF) / 255.0 * level);
}

// Fully saturated colour of hue `h` (turns; any real number).
std::uint32_t Hue(double h)
{
    // Only the fraction of h counts, so 1.25 and 0.25 give the same hue; h then becomes a position
    // from 0 to 6. Example: h = 0.25 gives 1.5, x = 1 - |1.5 - 1| = 0.5, sector 1, so the result
    // is Rgb(0.5, 1, 0).
    h = (h - std::floor(h)) * 6.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    switch (static_cast<int>(h) % 6) {
    case 0: return Rgb(1, x, 0);
    case 1: return Rgb(x, 1, 0);
    case 2: return Rgb(0, 1, x);
    case 3: return Rgb(0, x, 1);
    case 4: return Rgb(x, 0, 1);
    default: return Rgb(1, 0, x);
    }
}

// Stays in [0, 1) for negative input too, which NeonStream needs because t - along can be below
// zero.
double Frac(double v) { return v - std::floor(v); }

// A fixed scatter of keys and moments, the same every time the preview is built.
unsigned Scatter(unsigned v)
{
    // Mixes the bits of v so that neighbouring key or press numbers land far apart; it is pure, so
    // the preview repeats exactly.
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

// Key centres scaled to 0..1 over the keys' bounding box.
struct Place {
    double u = 0.5;
    double v = 0.5;
};

// Works in two passes: the first finds the bounding box of the key centres, the second scales each
// centre into it. When every centre shares one x or one y, that axis gets 0.5 for every key
// instead of dividing by zero.
std::vector<Place> Places(const std::vector<PreviewKey>& keys)
{
    std::vector<Place> places(keys.size());
    if (keys.empty())
        return places;
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (const auto& k : keys) {
        const double cx = (k.left + k.right) / 2.0, cy = (k.top + k.bottom) / 2.0;
        minX = std::min(minX, cx), maxX = std::max(maxX, cx);
        minY = std::min(minY, cy), maxY = std::max(maxY, cy);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        const double cx = (keys[i].left + keys[i].right) / 2.0, cy = (keys[i].top + keys[i].bottom) / 2.0;
        places[i].u = maxX > minX ? (cx - minX) / (maxX - minX) : 0.5;
        places[i].v = maxY > minY ? (cy - minY) / (maxY - minY) : 0.5;
    }
    return places;
}

// Position along the direction of travel, 0 where the effect starts.
double Along(const Place& p, PreviewDirection d)
{
    // Right and any other value measure from the low end of u. Left and Up reverse their axis, so
    // the effect starts at the opposite edge.
    switch (d) {
    case PreviewDirection::Left: return 1.0 - p.u;
    case PreviewDirection::Up: return 1.0 - p.v;
    case PreviewDirection::Down: return p.v;
    default: return p.u;
    }
}

// Static, Zones and Custom do not change over time, so they need only one frame.
int FrameCountOf(PreviewEffect e)
{
    switch (e) {
    case PreviewEffect::Static:
    case PreviewEffect::Zones:
    case PreviewEffect::Custom: return 1;
    case PreviewEffect::Raindrops:
    case PreviewEffect::Reactive: return kDropFrames;
    default: return kCycleFrames;
    }
}

// Brightness of key `k` at `frame` for the effects whose keys light at scattered moments.
double FlashLevel(PreviewEffect e, int k, int keyCount, int frame, int frames)
{
    // Each key gets a start frame from Scatter(k + 1) mod frames. Age is the number of frames
    // since that start, wrapped into 0 to frames-1; the double modulo keeps it positive. Example:
    // start 40, frame 2, 48 frames gives ((2 - 40) % 48 + 48) % 48 = 10, which is past the 6-frame
    // fade, so the level is 0.
    if (e == PreviewEffect::Raindrops) {
        const int start = static_cast<int>(Scatter(static_cast<unsigned>(k) + 1) % frames);
        const int age = ((frame - start) % frames + frames) % frames;
        return std::max(0.0, 1.0 - static_cast<double>(age) / kDropFade);
    }
    // Reactive: presses fall at frames 0, 4, ..., 44, and each press picks the key Scatter(press +
    // 7919) % keyCount. A key picked by several presses keeps the brightest level. keyCount is
    // never zero here, because Generate makes no frames without keys.
    double level = 0;
    for (int press = 0; press * kPressEvery < frames; ++press) {
        if (static_cast<int>(Scatter(static_cast<unsigned>(press) + 7919) % keyCount) != k)
            continue;
        const int age = ((frame - press * kPressEvery) % frames + frames) % frames;
        level = std::max(level, 1.0 - static_cast<double>(age) / kPressFade);
    }
    return level;
}

} // namespace

// Any number not listed, including a name that did not parse, maps to Static.
PreviewEffect PreviewEffectOf(int nameTextId)
{
    switch (nameTextId) {
    case 400: return PreviewEffect::Wave;
    case 401: return PreviewEffect::Breathing;
    case 402: return PreviewEffect::Ripple;
    case 404: return PreviewEffect::Spectrum;
    case 405: return PreviewEffect::Raindrops;
    case 406: return PreviewEffect::Reactive;
    case 407: return PreviewEffect::NeonStream;
    case 408: return PreviewEffect::Zones;
    case 409: return PreviewEffect::Custom;
    default: return PreviewEffect::Static;
    }
}

// An index outside 0 to 7 yields 0 instead of reading past the table.
std::uint32_t PresetColour(int index)
{
    static constexpr std::uint32_t kPresets[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                                 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return index >= 0 && index < 8 ? kPresets[index] : 0;
}

PreviewSettings PreviewSettingsFrom(const LightData& light, int brightnessMax, int speedMax)
{
    PreviewSettings s;
    const int func = light.config_func;
    // The name is parsed as a decimal number, and wcstol gives 0 for text that is not a number.
    // The custom-colour bit overrides the effect; the zones bit overrides it only when the custom
    // bit is clear.
    s.effect = PreviewEffectOf(std::wcstol(light.name.c_str(), nullptr, 10));
    if (func & device::kConfigFuncCustomColours)
        s.effect = PreviewEffect::Custom;
    else if (func & kFuncZones)
        s.effect = PreviewEffect::Zones;
    s.brightness = light.brightness;
    s.brightnessMax = brightnessMax;
    s.speed = light.speed;
    s.speedMax = speedMax;

    // The low nibble of colorindex chooses the preset; 8 to 15 clamp to 7.
    const int preset = std::clamp(light.colorindex & 0xF, 0, 7);
    // Only the first matching colour function applies, in this order. When none matches, s keeps
    // its default rainbow and colour.
    if (func & kFuncSingleColour) {
        s.rainbow = light.colorful == 1;
        s.colour = static_cast<std::uint32_t>(light.color_value) & 0xFFFFFF;
    } else if (func & (kFuncPresets1 | kFuncPresets3)) {
        s.rainbow = preset == 0;
        s.colour = PresetColour(preset);
    } else if (func & kFuncPresets2) {
        s.rainbow = false;
        s.colour = PresetColour(preset);
    } else if (func & kFuncColourPanel) {
        s.rainbow = false;
        s.colour = static_cast<std::uint32_t>(light.color_value) & 0xFFFFFF;
    }

    // As the page shows it: left when 1, up when 2.
    if (func & kFuncDirectionLeftRight)
        s.direction = light.direction == 1 ? PreviewDirection::Left : PreviewDirection::Right;
    else if (func & kFuncDirectionUpDown)
        s.direction = light.direction == 2 ? PreviewDirection::Up : PreviewDirection::Down;

    // The colour grid keeps one choice (0 to 6: red to white) per area in nibbles.
    const int choices[kPreviewZones] = {light.speed >> 4 & 0xF,      light.direction & 0xF,
                                        light.direction >> 4 & 0xF,  light.colorindex & 0xF,
                                        light.colorindex >> 4 & 0xF, light.speed >> 4 & 0xF};
    // Each choice is clamped to 0 to 6 and shifted by one, so it never selects preset 0. A nibble
    // of 9 clamps to 6 and gives PresetColour(7).
    for (int z = 0; z < kPreviewZones; ++z)
        s.zoneColours[z] = PresetColour(std::clamp(choices[z], 0, 6) + 1);
    return s;
}

// Returns 0 out of range. Colours are stored frame-major, at frame * keyCount + key.
std::uint32_t PreviewFrames::At(int frame, int key) const
{
    if (frame < 0 || frame >= frameCount || key < 0 || key >= keyCount)
        return 0;
    return colours[static_cast<size_t>(frame) * keyCount + key];
}

PreviewFrames LightPreview::Generate(const PreviewSettings& s, const std::vector<PreviewKey>& keys)
{
    PreviewFrames out;
    out.keyCount = static_cast<int>(keys.size());
    // With no keys there are zero frames and the colour array is empty; the frame count is also
    // capped at kMaxFrames.
    out.frameCount = keys.empty() ? 0 : std::min(FrameCountOf(s.effect), kMaxFrames);
    out.colours.resize(static_cast<size_t>(out.frameCount) * keys.size());
    const auto places = Places(keys);
    // The brightness ratio is clamped to 0 to 1, and a brightnessMax of zero or less counts as
    // full. Example: 2 of 4 gives 0.5.
    const double bright = s.brightnessMax > 0 ? std::clamp(static_cast<double>(s.brightness) / s.brightnessMax, 0.0, 1.0) : 1.0;

    for (int f = 0; f < out.frameCount; ++f) {
        // t lies in [0, 1); frame 8 of 32 gives 0.25.
        const double t = static_cast<double>(f) / out.frameCount;
        for (int k = 0; k < out.keyCount; ++k) {
            const Place& p = places[k];
            const double along = Along(p, s.direction);
            // The default rainbow spreads the hue across the keyboard's width by u.
            std::uint32_t colour = s.rainbow ? Hue(p.u) : s.colour;
            double level = 1.0;
            switch (s.effect) {
            // Custom shows the key's own colour without brightness scaling; the continue skips the
            // Scaled step at the end of the loop.
            case PreviewEffect::Custom:
                out.colours[static_cast<size_t>(f) * out.keyCount + k] = keys[k].colour & 0xFFFFFF;
                continue;
            case PreviewEffect::Zones:
                // The width is cut into six equal bands by u. Since u = 1 would give band 6, min
                // keeps it at 5.
                colour = s.zoneColours[std::min(kPreviewZones - 1, static_cast<int>(p.u * kPreviewZones))];
                break;
            case PreviewEffect::Static: break;
            case PreviewEffect::Breathing:
                colour = s.rainbow ? Hue(t) : s.colour;
                // The level is 0 at t = 0 and reaches 1 at t = 0.5.
                level = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t);
                break;
            case PreviewEffect::Spectrum: colour = Hue(t); break;
            // A rainbow wave moves the hue along the direction of travel; a single-colour wave
            // moves a cosine brightness band instead.
            case PreviewEffect::Wave:
                if (s.rainbow)
                    colour = Hue(along - t);
                else
                    level = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * (along - t));
                break;
            case PreviewEffect::NeonStream:
                colour = s.rainbow ? Hue(t) : s.colour;
                // A band is lit where Frac(t - along) is under 1/3 and fades linearly inside it;
                // along 0.2 at t 0.3 gives 1 - 0.1 * 3 = 0.7.
                level = std::max(0.0, 1.0 - Frac(t - along) * 3.0);
                break;
            case PreviewEffect::Ripple: {
                // d is the key's distance from the centre, scaled so that a corner gives 1. A ring
                // of width 0.4 around d = t lights up.
                const double d = std::min(1.0, std::hypot(p.u - 0.5, p.v - 0.5) / std::hypot(0.5, 0.5));
                colour = s.rainbow ? Hue(d) : s.colour;
                level = std::max(0.0, 1.0 - std::fabs(d - t) * 5.0);
                break;
            }
            case PreviewEffect::Raindrops:
            case PreviewEffect::Reactive:
                if (s.rainbow)
                    colour = Hue(Scatter(static_cast<unsigned>(k) + 31) % 360 / 360.0);
                level = FlashLevel(s.effect, k, out.keyCount, f, out.frameCount);
                break;
            }
            // The effect's level times the brightness ratio scales the final colour.
            out.colours[static_cast<size_t>(f) * out.keyCount + k] = Scaled(colour, level * bright);
        }
    }
    return out;
}

} // namespace keystead::lighting
