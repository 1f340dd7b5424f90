// What a remote lighting or profile command is checked against before anything is stored.
#include "control/Rules.h"
#include "lighting/LightModeEditor.h"

#include <gtest/gtest.h>

namespace {

using namespace keystead::control;
namespace Func = keystead::lighting::Func;

// Builds a mode-2 row whose capabilities are configFunc; every other field gets a fixed value, so
// a test can compare the row before and after a call.
keystead::store::LightData Row(int configFunc)
{
    keystead::store::LightData row;
    row.mode = 2;
    row.config_func = configFunc;
    row.brightness = 3;
    row.speed = 2;
    row.direction = 1;
    row.colorful = 1;
    row.colorindex = 1;
    row.color_value = 0x0000FF;
    return row;
}

// Each refused setting leaves the row as it was, however many good settings came with it.
TEST(LightingRules, SettingsOutsideTheModeOrItsRangesAreRefusedWhole)
{
    // The two capability sets allow different things: breathing has speed and presets but no
    // colour panel, and single has a colour panel but no speed. This lets each refused field be
    // reached by a case.
    const int breathing = Func::Brightness | Func::Speed | Func::Presets1;
    const int single = Func::Brightness | Func::SingleColour | Func::ColourPanel;
    struct Case {
        const char* what;
        int func;
        LightingSettings settings;
    } cases[] = {
        {"brightness above the maximum", breathing, {.brightness = 5, .speed = 1}},
        {"brightness 0", breathing, {.brightness = 0}},
        {"speed below 1", breathing, {.speed = -3}},
        {"a direction the mode does not take", breathing, {.brightness = 2, .direction = "left"}},
        {"an unknown direction", breathing | Func::DirectionLeftRight, {.direction = "up"}},
        {"a colour on a preset-only mode", breathing, {.colour = 0x00FF00}},
        {"a preset beyond the eight", breathing, {.option = 8}},
        {"a speed on a mode without one", single, {.brightness = 1, .speed = 2}},
        {"full colour where there is none", Func::Brightness, {.fullColour = true}},
        {"a colour beyond 24 bits", single, {.colour = 0x1000000}},
    };
    // Each case gets a fresh row and a copy taken before the call, and the mode is described from
    // that same row, so what counts as allowed follows c.func.
    for (const Case& c : cases) {
        keystead::store::LightData row = Row(c.func);
        const auto before = row;
        const Outcome o = ApplyLightingSettings(c.settings, DescribeMode(row, 4, 4), false, row);
        // Besides the failure kind and a message, the row must be untouched: in the first case
        // speed 1 alone would be valid, yet speed must still read 2 because the bad brightness
        // refuses the whole call.
        EXPECT_EQ(o.failure, Failure::InvalidArgument) << c.what;
        EXPECT_FALSE(o.message.empty()) << c.what;
        EXPECT_EQ(row.brightness, before.brightness) << c.what;
        EXPECT_EQ(row.speed, before.speed) << c.what;
        EXPECT_EQ(row.color_value, before.color_value) << c.what;
    }
}

TEST(LightingRules, AcceptedSettingsAreStoredAsThePageStoresThem)
{
    const int func = Func::Brightness | Func::Speed | Func::DirectionLeftRight | Func::SingleColour | Func::ColourPanel;
    keystead::store::LightData row = Row(func);
    const LightingModeEntry mode = DescribeMode(row, 4, 4);
    // The colour is given as 0x112233 (red 0x11 in the high byte) and is stored swapped as
    // 0x332211. SettingsOf then reads it back as 0x112233, so both directions are checked.
    ASSERT_TRUE(ApplyLightingSettings({.brightness = 4, .speed = 1, .direction = "left", .colour = 0x112233}, mode, false, row).Ok());
    EXPECT_EQ(row.brightness, 4);
    EXPECT_EQ(row.speed, 1);
    EXPECT_EQ(row.direction, 0);          // family A stores left as 0
    EXPECT_EQ(row.color_value, 0x332211); // COLORREF: red in the low byte
    EXPECT_EQ(row.colorful, 0);           // a chosen colour ends colour cycling
    const LightingSettings read = SettingsOf(row, mode, false);
    EXPECT_EQ(read.colour, 0x112233u);
    EXPECT_EQ(read.direction, "left");

    // The same mode is applied with the family flag true to a fresh row: "right" is stored as 2,
    // and fullColour sets colorful to 1 instead of clearing it.
    keystead::store::LightData familyB = Row(func);
    ASSERT_TRUE(ApplyLightingSettings({.direction = "right", .fullColour = true}, mode, true, familyB).Ok());
    EXPECT_EQ(familyB.direction, 2); // family B: left 1, right 2
    EXPECT_EQ(familyB.colorful, 1);
}

TEST(ProfileRules, NamesAndReferences)
{
    const std::vector<std::wstring> others = {L"Gaming", L"Profile 1"};
    EXPECT_TRUE(CheckProfileName(L"Work", others).Ok());
    for (const std::wstring& bad : {std::wstring(), std::wstring(L"   "), std::wstring(11, L'x'), std::wstring(L"a\nb"),
                                    std::wstring(L"My SHIT"), std::wstring(L"Gaming")})
        EXPECT_EQ(CheckProfileName(bad, others).failure, Failure::InvalidArgument) << bad.size();
    EXPECT_TRUE(CheckProfileName(std::wstring(10, L'x'), others).Ok());

    // Id 7 and the name "7" are both present to show that ids win. "Gaming" and "gaming night"
    // show that a name must match whole. "Work" and "WORK" show that a case-blind match must be
    // unique.
    const std::vector<std::pair<int, std::wstring>> entries = {{3, L"Gaming"}, {7, L"gaming night"}, {12, L"7"}, {5, L"Work"}, {6, L"WORK"}};
    EXPECT_EQ(FindByReference(L"3", entries), 3);
    EXPECT_EQ(FindByReference(L"7", entries), 7);        // an id first
    EXPECT_EQ(FindByReference(L"gaming", entries), 3);   // the one name that matches without case
    EXPECT_EQ(FindByReference(L"work", entries), std::nullopt); // two match without case: none
    EXPECT_EQ(FindByReference(L"Work", entries), 5);     // the exact name
    EXPECT_EQ(FindByReference(L"99", entries), std::nullopt);
    EXPECT_EQ(FindByReference(L"", entries), std::nullopt);
    // ModeKey lowercases, drops punctuation and outer spaces, and joins the words with one hyphen,
    // so " Neon  stream! " gives "neon-stream".
    EXPECT_EQ(ModeKey(L"Spectrum cycle"), "spectrum-cycle");
    EXPECT_EQ(ModeKey(L" Neon  stream! "), "neon-stream");
}

} // namespace
