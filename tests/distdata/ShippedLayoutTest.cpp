/*
 * Runs one set of checks for each keyboard model read from config.xml, against the layout file
 * that model names. The layout is first read with the independent shipped::ReadLayout and checked
 * for internal consistency: its elements, its key table and its light effects. The same file is
 * then loaded through the program's LoadDeviceConfig, and the counts are compared with the
 * independent reading. Local helpers parse the rect and row_col text forms and test rectangles for
 * overlap. NoTargets receives the loader's interface calls and keeps only whether the firmware
 * button was shown.
 */
#include "ShippedFiles.h"

#include "devicedesc/DeviceConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutFilePath;
using keystead::devicedesc::LayoutPicture;
using keystead::devicedesc::LayoutTargets;
using keystead::devicedesc::LoadDeviceConfig;
namespace PageFlag = keystead::devicedesc::PageFlag;
using keystead::devicedesc::ParseRowCol;
using keystead::devicedesc::SwitchModelDatabase;
using keystead::devicedesc::kNoGridKey;

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// "x#y#w#h" with four non-negative decimal numbers; false for anything else.
bool ParseRect(const std::wstring& text, Rect& rect)
{
    // Pointers let one loop fill the four fields in order. On a failure, some fields may already
    // have been written.
    int* parts[] = {&rect.x, &rect.y, &rect.w, &rect.h};
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a #, the last at the end of the text. An empty part or one
        // longer than 5 digits fails, so stoi cannot overflow. For example "12#40#55#60" gives x
        // 12, y 40, w 55 and h 60, while "12##55#60" fails.
        const size_t end = i < 3 ? text.find(L'#', pos) : text.size();
        if (end == std::wstring::npos || end == pos || end - pos > 5)
            return false;
        for (size_t c = pos; c < end; ++c)
            if (!std::iswdigit(text[c]))
                return false;
        *parts[i] = std::stoi(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

// One digit of row, a separator, then one digit of column (3 characters) or two.
bool ParseRowCol(const std::wstring& text, int& row, int& col)
{
    // Accepts "2_7" as row 2, column 7, or "3,12" as row 3, column 12. The second character must
    // not be a digit, so "212" is refused.
    if ((text.size() != 3 && text.size() != 4) || !std::iswdigit(text[0]) || std::iswdigit(text[1]) ||
        !std::all_of(text.begin() + 2, text.end(), [](wchar_t c) { return std::iswdigit(c) != 0; }))
        return false;
    row = text[0] - L'0';
    col = std::stoi(text.substr(2));
    return true;
}

bool Overlap(const Rect& a, const Rect& b)
{
    // This is a half-open test: rectangles that only share an edge, such as x 0 w 30 next to x 30,
    // do not overlap.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

int Bits(const shipped::Layout& layout)
{
    // ORs the control bits of all effects, giving the set of controls that at least one effect
    // drives.
    int bits = 0;
    for (const auto& e : layout.effects)
        bits |= e.bits;
    return bits;
}

const shipped::Effect* EffectOfMode(const shipped::Layout& layout, int mode)
{
    for (const auto& e : layout.effects)
        if (e.mode == mode)
            return &e;
    return nullptr;
}

// These are all the control bits an effect may carry. The effects test expects the union of the
// bits to equal this, less kScreenColour for types 200 and above.
constexpr int kAllControls = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x1000 | 0x100 | 0x200 | 0x400 | 0x800;
constexpr int kScreenColour = 0x400;

// Takes what a layout load hands on and keeps none of it.
class NoTargets : public LayoutTargets {
public:
    // Every other target call is ignored, and Picture returns null, so the loader receives no
    // picture.
    void SwitchModelDatabase(const std::wstring&, int) override {}
    void SetTabVisible(int, bool) override {}
    void ShowFirmwareButton(bool visible) override { firmwareButton = visible; }
    void SetLightSliderMaxima(int, int) override {}
    LayoutPicture* Picture(unsigned) override { return nullptr; }
    bool firmwareButton = false;
};

class ShippedLayout : public testing::TestWithParam<shipped::Keyboard> {};

std::string ModelName(const testing::TestParamInfo<shipped::Keyboard>& info)
{
    // Names each instance by device type, e.g. type201. gtest requires instance names to be
    // unique, so two models with the same device type would clash.
    return "type" + std::to_string(info.param.deviceType);
}

} // namespace

TEST_P(ShippedLayout, HasEveryElementInReadingOrder)
{
    const auto layout = shipped::ReadLayout(GetParam().layout);
    ASSERT_TRUE(layout.loaded);
    EXPECT_TRUE(layout.hasMenu && layout.hasFunction && layout.hasFirmware && layout.hasLight && layout.hasKeyboard);
    EXPECT_FALSE(layout.firmwareVersion.empty() || layout.firmwareFile.empty());
    EXPECT_FALSE(layout.image.empty());
    EXPECT_GE(layout.width, 1000);
    EXPECT_GE(layout.height, 300);
}

TEST_P(ShippedLayout, KeysHaveDistinctCodesIndexesCellsAndPlaces)
{
    const auto layout = shipped::ReadLayout(GetParam().layout);
    // All 105 keys must be present before any per-key check runs.
    ASSERT_EQ(layout.keys.size(), 105u) << "a full-size board with Fn";
    ASSERT_TRUE(layout.rowCount >= 1 && layout.rowCount <= 8 && layout.colCount >= 1 && layout.colCount <= 32);

    std::set<std::wstring> codes;
    std::set<int> indexes;
    std::set<std::pair<int, int>> cells;
    std::vector<Rect> rects;
    int unassignable = 0;
    for (const auto& key : layout.keys) {
        SCOPED_TRACE(platform::ToUtf8(key.name + L" " + key.desc));
        EXPECT_FALSE(key.name.empty() || key.desc.empty());
        ASSERT_TRUE(key.code.size() == 2 && std::iswxdigit(key.code[0]) && std::iswxdigit(key.code[1]));
        EXPECT_TRUE(codes.insert(key.code).second) << "the key index map is keyed by code";
        // The code is read as two hex digits, so "E0" gives 224. FF is counted separately, and
        // every other code must lie in 4..231.
        const int code = std::stoi(key.code, nullptr, 16);
        unassignable += code == 0xFF;
        EXPECT_TRUE(code == 0xFF || (code >= 4 && code < 232)) << "keyboard usages only";

        // A key without key_index reads as -1 and fails this range check.
        EXPECT_TRUE(key.keyIndex >= 0 && key.keyIndex <= 109);
        EXPECT_TRUE(indexes.insert(key.keyIndex).second);

        int row = -1, col = -1;
        ASSERT_TRUE(ParseRowCol(key.rowCol, row, col)) << platform::ToUtf8(key.rowCol);
        // The parsed row and column must fit the grid declared on the Keyboard element, and no two
        // keys may share a cell.
        EXPECT_TRUE(row < layout.rowCount && col < layout.colCount);
        EXPECT_TRUE(cells.insert({row, col}).second) << "cell used twice";

        Rect rect;
        ASSERT_TRUE(ParseRect(key.rect, rect)) << platform::ToUtf8(key.rect);
        EXPECT_TRUE(rect.w >= 30 && rect.h >= 30 && rect.x + rect.w <= layout.width && rect.y + rect.h <= layout.height);
        // Each rect is compared with every earlier one, so every overlapping pair is reported
        // exactly once.
        for (const auto& other : rects)
            EXPECT_FALSE(Overlap(rect, other)) << platform::ToUtf8(key.rect);
        rects.push_back(rect);
    }
    EXPECT_EQ(unassignable, 1) << "only Fn carries the unassignable code";
}

TEST_P(ShippedLayout, EffectsDriveEveryControlTheirFamilyCanServe)
{
    const auto layout = shipped::ReadLayout(GetParam().layout);
    // Device types below 200 form the output-report family. Types of 200 and above must lack only
    // the screen-colour bit.
    const bool outputReportFamily = GetParam().deviceType < 200;
    // The colour stream that carries screen colours exists only for the output-report family.
    EXPECT_EQ(Bits(layout), outputReportFamily ? kAllControls : kAllControls & ~kScreenColour);

    std::set<int> modes;
    for (const auto& e : layout.effects) {
        // Modes must be unique, because EffectOfMode returns only the first effect with a given
        // mode.
        EXPECT_TRUE(modes.insert(e.mode).second);
        EXPECT_GT(e.nameId, 0);
    }
    EXPECT_TRUE(modes.count(layout.defaultMode));
    EXPECT_TRUE(layout.defaultBrightness >= 1 && layout.defaultBrightness <= layout.brightnessMax);
    EXPECT_TRUE(layout.defaultSpeed >= 1 && layout.defaultSpeed <= layout.speedMax);
    EXPECT_LE(layout.speedMax, 15) << "speed shares its byte with flags";

    // Modes whose device command has a special byte layout must use matching controls.
    const auto* single = EffectOfMode(layout, 4);
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->bits & 0x20) << "mode 4 carries a single colour";
    const auto* grid = EffectOfMode(layout, 9);
    ASSERT_NE(grid, nullptr);
    // Masking with both bits and expecting 0x800 requires that bit to be set and 0x2 to be clear.
    EXPECT_EQ(grid->bits & (0x800 | 0x2), 0x800) << "mode 9 keeps colour choices in the speed byte";
    const auto* custom = EffectOfMode(layout, 128);
    ASSERT_NE(custom, nullptr) << "per-key colours are stored under mode 128";
    EXPECT_TRUE(custom->bits & 0x100);
}

TEST_P(ShippedLayout, ProgramLoaderTakesEveryKeyAndEffect)
{
    const auto expected = shipped::ReadLayout(GetParam().layout);
    DeviceLayout layout;
    NoTargets targets;
    // The loader gets the model's type and name and the layout path built from the program folder.
    // It fills layout and calls back into targets.
    ASSERT_TRUE(LoadDeviceConfig(GetParam().deviceType, GetParam().name,
                                 LayoutFilePath(platform::FromUtf8(KEYSTEAD_PROGRAM_DIR), GetParam().layout), layout,
                                 targets));
    // The shipped models must turn on exactly these page flags, no more and no fewer.
    EXPECT_EQ(layout.pageFlags, PageFlag::KeyPage | PageFlag::MacroPage | PageFlag::LightPage | PageFlag::ThirdPicture);
    EXPECT_TRUE(targets.firmwareButton);
    EXPECT_TRUE(layout.rgbKeyboard);
    EXPECT_EQ(layout.lightModes.size(), expected.effects.size());
    // keyIndexMap is keyed by code, so its size equals the key count only when codes are distinct,
    // which the key test checks.
    EXPECT_EQ(layout.keyIndexMap.size(), expected.keys.size());
    int gridKeys = 0;
    for (const auto& key : layout.keys) {
        EXPECT_NE(key.row, -1) << platform::ToUtf8(key.desc);
        // Fn carries code FF and has no grid cell, so it is left out of the count that the grid
        // cells must match.
        gridKeys += key.code != 0xFF;
    }
    int cells = 0;
    for (const auto& row : layout.grid)
        cells += static_cast<int>(std::count_if(row.begin(), row.end(), [](uint8_t c) { return c != kNoGridKey; }));
    EXPECT_EQ(cells, gridKeys) << "every key but Fn occupies its own grid cell";
}

// Creates one instance per model, read when tests are registered. If config.xml cannot be read,
// the list is empty and no instance is made.
INSTANTIATE_TEST_SUITE_P(Models, ShippedLayout, testing::ValuesIn(shipped::ReadKeyboards()), ModelName);
