#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace keystead::store { struct LightData; }

// Frames of a lighting effect for the keyboard picture, computed from a stored mode's
// settings, so the picture shows what the keyboard will show before anything is sent.
// Pure computation: no controls, no store, no clock.
namespace keystead::lighting {

// The effect a mode shows, known from the language text number of its name.
enum class PreviewEffect { Static, Breathing, Wave, Ripple, Spectrum, Raindrops, Reactive, NeonStream, Zones, Custom };
PreviewEffect PreviewEffectOf(int nameTextId);

enum class PreviewDirection { Right, Left, Up, Down };

inline constexpr int kPreviewZones = 6;

struct PreviewSettings {
    PreviewEffect effect = PreviewEffect::Static;
    int brightness = 4; // 1 to brightnessMax
    int brightnessMax = 4;
    int speed = 3; // 1 to speedMax
    int speedMax = 4;
    PreviewDirection direction = PreviewDirection::Right;
    bool rainbow = true;             // full-colour cycling instead of `colour`
    std::uint32_t colour = 0x0000FF; // COLORREF
    std::array<std::uint32_t, kPreviewZones> zoneColours{};
};

struct PreviewKey {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::uint32_t colour = 0; // COLORREF; the colour a custom effect shows
};

// Frame after frame, one colour per key in key order.
struct PreviewFrames {
    int keyCount = 0;
    int frameCount = 0;
    std::vector<std::uint32_t> colours;

    std::uint32_t At(int frame, int key) const;
};

// The settings a stored mode shows: colour from the single colour, the preset groups or
// full colour; direction as the page displays it; zone colours from the colour grid.
PreviewSettings PreviewSettingsFrom(const store::LightData& light, int brightnessMax, int speedMax);

// The preset colours of the page's colour groups (index 0 is full colour in groups 1 and 3,
// black in group 2).
std::uint32_t PresetColour(int index);

class LightPreview {
public:
    static constexpr int kMaxFrames = 64;
    static PreviewFrames Generate(const PreviewSettings& settings, const std::vector<PreviewKey>& keys);
};

} // namespace keystead::lighting
