/*
 * Checks the frames that LightPreview::Generate produces for each preview effect, and checks the
 * settings that PreviewSettingsFrom derives from a stored LightData. Each test builds keys with
 * Row and settings with Single, then reads colours through PreviewFrames::At by frame and key
 * index. Level and PeakFrame reduce a colour to its strongest channel, so timing can be compared
 * without regard to hue. The last test feeds table rows of stored fields through the conversion
 * and compares the resulting effect, colour, direction and brightness.
 */
#include "lighting/LightPreview.h"
#include "store/Records.h"

#include <gtest/gtest.h>

#include <algorithm>

using keystead::store::LightData;

using namespace keystead::lighting;

namespace {

// Colours are packed with red in the low byte and blue in the third byte, so cyan is green plus
// blue.
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kCyan = 0xFFFF00;

// `count` keys of 40x40 in one row, 10 pixels apart.
std::vector<PreviewKey> Row(int count)
{
    std::vector<PreviewKey> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back({i * 50, 0, i * 50 + 40, 40, 0});
    return keys;
}

// Turns rainbow off, so the effect draws the single given colour and the tests can compare exact
// values.
PreviewSettings Single(PreviewEffect effect, std::uint32_t colour)
{
    PreviewSettings s;
    s.effect = effect;
    s.rainbow = false;
    s.colour = colour;
    return s;
}

// Taking the largest channel makes brightness independent of hue; for example, 0x008000 has level
// 0x80.
int Level(std::uint32_t c) { return static_cast<int>(std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF})); }

// The frame in which key `k` is brightest (the first such frame).
int PeakFrame(const PreviewFrames& frames, int k)
{
    // Because the comparison is strict, ties keep the earlier frame, which makes this the first
    // frame at peak.
    int best = 0;
    for (int f = 1; f < frames.frameCount; ++f)
        if (Level(frames.At(f, k)) > Level(frames.At(best, k)))
            best = f;
    return best;
}

TEST(LightPreviewTest, StaticColourIsScaledByBrightnessAndCustomColoursShowExactly)
{
    auto s = Single(PreviewEffect::Static, kGreen);
    // With brightness 2, full green (0xFF) is expected to come out as 0x80 on every key.
    s.brightness = 2;
    auto frames = LightPreview::Generate(s, Row(3));
    ASSERT_EQ(frames.frameCount, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(frames.At(0, k), 0x008000u);

    auto keys = Row(3);
    keys[0].colour = 0x123456;
    // Only the low 24 bits count, so this key shows 1, and key 1, which has no colour set, shows
    // 0.
    keys[2].colour = 0xFF000001; // bits above the colour are not part of it
    s.effect = PreviewEffect::Custom;
    frames = LightPreview::Generate(s, keys);
    ASSERT_EQ(frames.frameCount, 1);
    EXPECT_EQ(frames.At(0, 0), 0x123456u);
    EXPECT_EQ(frames.At(0, 1), 0u);
    EXPECT_EQ(frames.At(0, 2), 1u);
}

TEST(LightPreviewTest, WaveTravelsTheChosenDirection)
{
    const auto keys = Row(5);
    auto s = Single(PreviewEffect::Wave, kBlue);
    const auto right = LightPreview::Generate(s, keys);
    // More than four frames are needed so that the peaks of five keys can fall in different
    // frames.
    ASSERT_GT(right.frameCount, 4);
    EXPECT_EQ(right.At(0, 0), kBlue);
    // One wavelength spans the keyboard, so the last key runs with the first.
    for (int k = 1; k < 4; ++k)
        EXPECT_GT(PeakFrame(right, k), PeakFrame(right, k - 1)) << "key " << k;
    EXPECT_EQ(PeakFrame(right, 4), PeakFrame(right, 0));

    // The leftward wave must be the rightward one mirrored key by key, in every frame.
    s.direction = PreviewDirection::Left;
    const auto left = LightPreview::Generate(s, keys);
    for (int f = 0; f < left.frameCount; ++f)
        for (int k = 0; k < 5; ++k)
            ASSERT_EQ(left.At(f, k), right.At(f, 4 - k)) << "frame " << f << " key " << k;

    s.rainbow = true; // full colour: every key at full strength, hues moving along
    const auto rainbow = LightPreview::Generate(s, keys);
    EXPECT_EQ(rainbow.At(0, 0), kRed);
    EXPECT_NE(rainbow.At(0, 2), rainbow.At(0, 0));
    // Rainbow keeps every key at full level; frame 7 of key 3 is just one sample of that.
    EXPECT_EQ(Level(rainbow.At(7, 3)), 255);
}

TEST(LightPreviewTest, BreathingAndSpectrumChangeEveryKeyAlike)
{
    const auto keys = Row(4);
    const auto breathing = LightPreview::Generate(Single(PreviewEffect::Breathing, kRed), keys);
    // Breathing starts dark, reaches the colour at the middle frame, and is part-lit a quarter of
    // the way through.
    const int half = breathing.frameCount / 2;
    EXPECT_EQ(breathing.At(0, 0), 0u);
    EXPECT_EQ(breathing.At(half, 3), kRed);
    EXPECT_GT(Level(breathing.At(half / 2, 1)), 0);
    EXPECT_LT(Level(breathing.At(half / 2, 1)), 255);

    const auto spectrum = LightPreview::Generate(Single(PreviewEffect::Spectrum, kRed), keys);
    EXPECT_EQ(spectrum.At(0, 2), kRed);
    // Halfway through the cycle the hue is opposite red, which is cyan.
    EXPECT_EQ(spectrum.At(spectrum.frameCount / 2, 1), kCyan);
    for (int f = 0; f < spectrum.frameCount; ++f)
        for (int k = 1; k < 4; ++k)
            ASSERT_EQ(spectrum.At(f, k), spectrum.At(f, 0));
}

TEST(LightPreviewTest, RaindropsLightEveryKeyOnceAndReactiveOnlySomeKeys)
{
    const auto keys = Row(20);
    const auto drops = LightPreview::Generate(Single(PreviewEffect::Raindrops, kGreen), keys);
    // Over one cycle, each key must reach full colour in exactly one frame.
    for (int k = 0; k < 20; ++k) {
        int full = 0;
        for (int f = 0; f < drops.frameCount; ++f)
            full += drops.At(f, k) == kGreen;
        EXPECT_EQ(full, 1) << "key " << k;
    }
    const auto reactive = LightPreview::Generate(Single(PreviewEffect::Reactive, kGreen), keys);
    int lit = 0, dark = 0;
    for (int k = 0; k < 20; ++k)
        (Level(reactive.At(reactive.frameCount - 1, k)) > 0 ? lit : dark)++;
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, lit);
    // Generating twice must give the same colours, so the reactive pattern does not vary between
    // calls.
    EXPECT_EQ(LightPreview::Generate(Single(PreviewEffect::Reactive, kGreen), keys).colours, reactive.colours);
}

TEST(LightPreviewTest, ZonesSplitTheKeyboardInSixAcross)
{
    auto s = Single(PreviewEffect::Zones, 0);
    for (int z = 0; z < kPreviewZones; ++z)
        s.zoneColours[z] = PresetColour(z + 1);
    const auto frames = LightPreview::Generate(s, Row(12));
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(frames.At(0, k), PresetColour(std::min(5, k * 6 / 11) + 1)) << "key " << k;
}

TEST(LightPreviewTest, BreathingRisesFromDarkToTheColourAndFramesAreBounded)
{
    const auto frames = LightPreview::Generate(Single(PreviewEffect::Breathing, 0x204080), Row(3));
    // Colours are stored frame by frame, with one entry per key.
    ASSERT_EQ(frames.colours.size(), static_cast<size_t>(frames.frameCount * 3));
    const int half = frames.frameCount / 2;
    EXPECT_EQ(frames.At(0, 0), 0u);
    EXPECT_EQ(frames.At(half, 2), 0x204080u);
    // An empty key list produces no frames at all.
    EXPECT_EQ(LightPreview::Generate(Single(PreviewEffect::Wave, kRed), {}).frameCount, 0);
    // Indices past the last frame or key read as 0 instead of failing.
    EXPECT_EQ(frames.At(frames.frameCount, 0), 0u);
    EXPECT_EQ(frames.At(0, 3), 0u);
}

TEST(LightPreviewTest, SettingsComeFromTheStoredMode)
{
    struct Case {
        const wchar_t* name;
        int func, direction, colorful, colorindex, colour;
        PreviewEffect effect;
        bool rainbow;
        std::uint32_t shown;
        PreviewDirection way;
    };
    // The rainbow rows skip the colour check; colorful 1 with colorindex 0 means rainbow, and a
    // nonzero colorindex picks a preset.
    const Case cases[] = {
        {L"400", 0x47, 1, 1, 0, 0, PreviewEffect::Wave, true, PresetColour(0), PreviewDirection::Left},
        {L"400", 0x47, 0, 1, 3, 0, PreviewEffect::Wave, false, kBlue, PreviewDirection::Right},
        {L"402", 0x83, 0, 1, 0, 0, PreviewEffect::Ripple, false, 0, PreviewDirection::Right},
        {L"403", 0x31, 0, 0, 0, 0x00FF00, PreviewEffect::Static, false, kGreen, PreviewDirection::Right},
        {L"403", 0x31, 0, 1, 0, 0x00FF00, PreviewEffect::Static, true, kGreen, PreviewDirection::Right},
        {L"404", 0x03, 0, 0, 0, 0, PreviewEffect::Spectrum, true, 0x0000FF, PreviewDirection::Right},
        {L"405", 0x100B, 2, 1, 7, 0, PreviewEffect::Raindrops, false, 0xFFFFFF, PreviewDirection::Up},
        {L"406", 0x1003, 0, 1, 0, 0, PreviewEffect::Reactive, true, PresetColour(0), PreviewDirection::Right},
        {L"409", 0x111, 0, 0, 0, 0x0000FF, PreviewEffect::Custom, false, kRed, PreviewDirection::Right},
        {L"999", 0x801, 0, 1, 0, 0, PreviewEffect::Zones, true, 0x0000FF, PreviewDirection::Right},
    };
    for (const auto& c : cases) {
        LightData light;
        light.name = c.name;
        light.config_func = c.func;
        light.direction = c.direction;
        light.colorful = c.colorful;
        light.colorindex = c.colorindex;
        light.color_value = c.colour;
        light.brightness = 3;
        // Brightness passes through unchanged; the test expects the stored 3 on every row.
        const auto s = PreviewSettingsFrom(light, 4, 4);
        SCOPED_TRACE(testing::Message() << "mode " << std::string(c.name, c.name + 3) << " func " << c.func);
        EXPECT_EQ(s.effect, c.effect);
        EXPECT_EQ(s.rainbow, c.rainbow);
        if (!c.rainbow) {
            EXPECT_EQ(s.colour, c.shown);
        }
        EXPECT_EQ(s.direction, c.way);
        EXPECT_EQ(s.brightness, 3);
    }

    LightData grid;
    grid.config_func = 0x801;
    // Each of these three fields packs the preset choices of two zones, and a choice beyond the
    // preset grid shows as white.
    grid.speed = 0x23;      // area 1 and 6: choice 2 (blue)
    grid.direction = 0x41;  // area 2: 1 (green), area 3: 4 (magenta)
    grid.colorindex = 0x96; // area 4: 6 (white), area 5: 9, beyond the grid: white
    const auto s = PreviewSettingsFrom(grid, 4, 4);
    const std::array<std::uint32_t, kPreviewZones> zones = {kBlue, kGreen, 0xFF00FF, 0xFFFFFF, 0xFFFFFF, kBlue};
    EXPECT_EQ(s.zoneColours, zones);
}

} // namespace
