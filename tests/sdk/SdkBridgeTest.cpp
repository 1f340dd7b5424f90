/*
 * Tests for DescribeKeyboard and SettingsOf, which turn the keyboard's reported facts into an SDK
 * controller description and a client's mode back into lighting settings. Facts builds one
 * keyboard with a lighting mode that takes parameters, a per-key mode, and three keys placed on a
 * grid with gaps. The tests check the key grid, the colour order, the mode list with its flags,
 * and that client values are held within what a mode accepts.
 */
#include <gtest/gtest.h>

#include "sdk/SdkBridge.h"

using namespace keystead;
using namespace keystead::sdk;

namespace {

KeyboardFacts Facts()
{
    KeyboardFacts f;
    f.status.connected = true;
    f.status.deviceType = 101;
    f.status.model = L"Keystead K1";
    f.status.firmware = L"1.03";
    control::LightingModeEntry wave;
    wave.mode = 3;
    wave.key = "wave";
    wave.brightnessMax = 4;
    wave.speedMax = 4;
    wave.directions = true;
    wave.colour = true;
    wave.fullColour = true;
    control::LightingModeEntry perKey;
    perKey.mode = 128;
    perKey.key = "per-key";
    perKey.perKey = true;
    f.modes = {wave, perKey};
    f.state.modeKey = "wave";
    f.state.settings.brightness = 2;
    f.state.settings.speed = 3;
    f.state.settings.direction = "left";
    f.state.settings.colour = 0x112233;  // 0xRRGGBB
    // Esc at (0,0), F1 at (0,2), A at (1,1): a 2 x 3 grid with holes.
    f.keys = {{0, 0x29, L"Esc", 0, 0}, {1, 0x3A, L"F1", 0, 2}, {40, 0x04, L"A", 1, 1}};
    return f;
}

} // namespace

TEST(SdkBridgeTest, TheKeyboardIsOneMatrixZoneWithItsModesAndADirectMode)
{
    // Only one starting colour is given for three LEDs, and the others come out as 0. The last
    // argument false leaves the keyboard's own mode active, while true makes the appended direct
    // mode active.
    const Controller c = DescribeKeyboard(Facts(), {0x0000FF}, false);
    EXPECT_EQ(c.type, kDeviceTypeKeyboard);
    EXPECT_EQ(c.name, "Keystead K1");
    EXPECT_EQ(c.version, "1.03");
    ASSERT_EQ(c.leds.size(), 3u);
    EXPECT_EQ(c.leds[0].name, "Key: Esc");
    EXPECT_EQ(c.leds[2].value, 40u);  // the key's place in the keyboard's colour tables
    ASSERT_EQ(c.zones.size(), 1u);
    EXPECT_EQ(c.zones[0].matrixHeight, 2u);
    EXPECT_EQ(c.zones[0].matrixWidth, 3u);
    // Row-major 2 × 3: cells (0,0), (0,2) and (1,1) hold LED indexes 0, 1 and 2, and every other
    // cell is kNoLed.
    EXPECT_EQ(c.zones[0].matrix, (std::vector<std::uint32_t>{0, kNoLed, 1, kNoLed, 2, kNoLed}));
    EXPECT_EQ(c.colours, (std::vector<Colour>{0x0000FF, 0, 0}));

    // The two keyboard modes, with the direct mode appended last.
    ASSERT_EQ(c.modes.size(), 3u);
    EXPECT_EQ(c.activeMode, 0);
    const Mode& wave = c.modes[0];
    EXPECT_EQ(wave.name, "Wave");
    EXPECT_EQ(wave.value, 3);
    // Each capability of the wave entry maps to one flag, and fullColour shows up as the random
    // colour flag.
    EXPECT_EQ(wave.flags, ModeFlag::HasBrightness | ModeFlag::HasSpeed | ModeFlag::HasDirectionLR |
                              ModeFlag::HasModeSpecificColor | ModeFlag::HasRandomColor);
    EXPECT_EQ(wave.brightness, 2u);
    EXPECT_EQ(wave.speedMax, 4u);
    EXPECT_EQ(wave.direction, Direction::Left);
    EXPECT_EQ(wave.colours, (std::vector<Colour>{0x332211}));  // red low, as the protocol sends it
    EXPECT_EQ(c.modes[1].colorMode, ColorMode::PerLed);
    EXPECT_EQ(c.modes[2].name, kDirectModeName);

    EXPECT_EQ(DescribeKeyboard(Facts(), {}, true).activeMode, 2);
}

TEST(SdkBridgeTest, AClientsModeSettingsAreHeldToWhatTheModeTakes)
{
    const KeyboardFacts f = Facts();
    struct Case {
        const char* what;
        Mode mode;
        control::LightingSettings expected;
    };
    Mode high;
    high.brightness = 99;
    high.speed = 0;
    high.direction = Direction::Right;
    high.colorMode = ColorMode::ModeSpecific;
    high.colours = {0x0000FF};
    Mode random = high;
    random.colorMode = ColorMode::Random;
    // Brightness 99 is cut to the mode's maximum of 4, speed 0 is raised to 1, and colour 0x0000FF
    // comes out as 0xFF0000 with its bytes swapped. In random colour mode no colour is sent and
    // fullColour is set.
    const Case cases[] = {
        {"clamped, colour reordered", high, {4, 1, "right", 0xFF0000, std::nullopt, false}},
        {"full colour keeps the stored colour", random, {4, 1, "right", std::nullopt, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        const control::LightingSettings s = SettingsOf(c.mode, f.modes[0]);
        EXPECT_EQ(s.brightness, c.expected.brightness) << c.what;
        EXPECT_EQ(s.speed, c.expected.speed) << c.what;
        EXPECT_EQ(s.direction, c.expected.direction) << c.what;
        EXPECT_EQ(s.colour, c.expected.colour) << c.what;
        EXPECT_EQ(s.fullColour, c.expected.fullColour) << c.what;
    }
    // A mode without parameters takes none of them.
    const control::LightingSettings none = SettingsOf(high, f.modes[1]);
    EXPECT_FALSE(none.brightness || none.speed || none.direction || none.colour || none.fullColour);
}
