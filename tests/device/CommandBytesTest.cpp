/*
 * Pins the device command builders to exact bytes. A table of cases covers the fixed feature,
 * output and framed reports. Separate tests cover the event-timing byte, macro slot payloads and
 * how they are split into chunks, key map and colour tables with their chunking, and the parsing
 * of slot-table, firmware and level replies. Expected bytes are written as hex text. ToHex renders
 * a whole span, and Significant is compared against the leading non-zero part only.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Bytes.h"
#include "device/FeatureCommands.h"
#include "device/KeyTables.h"
#include "device/MacroSlots.h"
#include "device/OutputCommands.h"

using namespace keystead::device;
using devtest::Significant;
using devtest::ToHex;

namespace {

// Positional shorthand in LightingParams field order. configFunc and option default to 0, which
// most cases use.
LightingParams Light(int mode, int brightness, int speed, int direction, int colorful, int colorIndex,
    std::uint32_t colour, int configFunc = 0, int option = 0)
{
    return LightingParams{mode, brightness, speed, direction, colorful, colorIndex, colour, configFunc, option};
}

struct ReportCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> build;
    const char* expected; // significant bytes; everything after them must be zero
    std::size_t size;
};

// Copies any report type, whatever its array size, into a vector, so every case's build returns
// the same type.
template <typename R>
std::vector<std::uint8_t> Bytes(const R& report)
{
    return {report.begin(), report.end()};
}

// There are three shapes: 8-byte feature reports led by 07, 65-byte output reports led by 00, and
// 64-byte framed reports led by BB AA 99 88. Worked values: the function slot keeps only the low
// byte of 0x1E9 (E9); lighting mode n is sent as n − 1 (3 → 02, 9 → 08); the params output packs
// direction and speed into one byte (direction 6, speed 0x13 → 63) and sends colour 0x563412 as 12
// 34 56; the option byte appears only when configFunc has 0x100 set.
const ReportCase kReports[] = {
    {"read slot table", [] { return Bytes(BuildReadSlotTable()); }, "07 FB 01", 8},
    {"slot table get", [] { return Bytes(BuildSlotTableGet()); }, "07 FB 01", 8},
    {"function slot", [] { return Bytes(BuildFunctionSlot(3, 0x04, 0x29)); }, "07 FA 01 03 04 01 29 01", 8},
    {"function slot freed", [] { return Bytes(BuildFunctionSlot(10, 0, 0)); }, "07 FA 01 0A 00 01 00 01", 8},
    {"function slot value low byte", [] { return Bytes(BuildFunctionSlot(1, 0x39, 0x1E9)); }, "07 FA 01 01 39 01 E9 01", 8},
    {"lighting feature", [] { return Bytes(BuildLightingFeature(Light(3, 4, 2, 1, 1, 5, 0x00FF00))); },
        "07 F7 02 05 01 01 03", 8},
    {"lighting feature keeps 0 levels", [] { return Bytes(BuildLightingFeature(Light(2, 0, 0, 0, 0, 0, 0))); },
        "07 F7 01", 8},
    {"lighting feature option needs 0x100",
        [] { return Bytes(BuildLightingFeature(Light(2, 1, 1, 0, 0, 0, 0, 0x0003, 2))); }, "07 F7 01", 8},
    {"lighting feature option", [] { return Bytes(BuildLightingFeature(Light(2, 1, 1, 0, 0, 0, 0, 0x0103, 2))); },
        "07 F7 01 00 00 00 00 02", 8},
    {"lighting feature single colour",
        [] { return Bytes(BuildLightingFeature(Light(4, 5, 3, 1, 0, 2, 0x332211))); }, "07 F7 03 02 11 22 04 33", 8},
    {"lighting feature mode 9 unreduced speed",
        [] { return Bytes(BuildLightingFeature(Light(9, 5, 3, 1, 0, 2, 0x332211))); }, "07 F7 08 02 01 03 04", 8},
    {"factory reset feature", [] { return Bytes(BuildFactoryResetFeature()); }, "07 F0 AA", 8},
    {"music level", [] { return Bytes(BuildMusicLevel(1, 6, 200)); }, "07 23 45 67 89 01 06 C8", 8},
    {"read firmware", [] { return Bytes(BuildReadFirmware()); }, "07 FD", 8},
    {"custom lighting select", [] { return Bytes(BuildCustomLightingSelect(7, 4, 3, 2)); }, "07 FF FF 06 04 03 00 02", 8},
    {"lighting mode output", [] { return Bytes(BuildLightingModeOutput(5)); }, "00 88 00 05", 65},
    {"lighting params output",
        [] { return Bytes(BuildLightingParamsOutput(Light(5, 4, 0x13, 6, 1, 0, 0x563412))); },
        "00 89 00 63 12 34 56 04", 65},
    {"lighting params output not colourful",
        [] { return Bytes(BuildLightingParamsOutput(Light(5, 4, 2, 1, 0, 0, 0x0000FF))); }, "00 89 00 12 FF 00 00 04", 65},
    {"stream start", [] { return Bytes(BuildStreamStart()); }, "00 F0 F4 01", 65},
    {"factory reset output", [] { return Bytes(BuildFactoryResetOutput()); }, "00 FF FE AA FF", 65},
    {"framed lighting", [] { return Bytes(BuildFramedLighting(Light(3, 4, 2, 1, 1, 5, 0, 0x100, 1))); },
        "BB AA 99 88 AA 02 05 01 01 03 01", 64},
    {"framed lighting single colour",
        [] { return Bytes(BuildFramedLighting(Light(4, 5, 3, 1, 0, 2, 0x332211))); }, "BB AA 99 88 AA 03 02 11 22 04 33", 64},
    {"framed lighting mode 9 has no special case",
        [] { return Bytes(BuildFramedLighting(Light(9, 5, 3, 1, 0, 2, 0))); }, "BB AA 99 88 AA 08 02 01 02 04", 64},
    {"framed reset, first report", [] { return Bytes(BuildFramedResetPart1()); }, "BB AA 99 88 AA AA AA AA AA AA", 64},
    {"framed reset, second report", [] { return Bytes(BuildFramedResetPart2()); }, "BB AA 99 88", 64},
    {"shortcut slot A",
        [] {
            // The steps are modifier down, key down, key up, modifier up.
            const keystead::keycodes::ShortcutStep steps[] = {{0xE0, true}, {0x04, true}, {0x04, false}, {0xE0, false}};
            return Bytes(BuildShortcutSlotA(2, steps));
        },
        "00 8E 0C 00 00 02 01 04 E0 64 80 04 64 80 04 64 00 E0 64", 65},
};

} // namespace

TEST(CommandBytes, EveryCommandByteForByte)
{
    for (const ReportCase& c : kReports) {
        // Size and significant bytes are checked separately, so a report with the right prefix but
        // the wrong length still fails.
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = c.build();
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(Significant(bytes), c.expected);
    }
}

TEST(CommandBytes, EventTiming)
{
    struct Case {
        bool keyUp;
        int delay;
        std::uint8_t expected;
    };
    // Bit 7 marks key up (10 → 0x81). Up to 310 ms the low bits count tens, with at least 1 (20 →
    // 0x02, 310 → 0x1F). From 311 to 1550 ms, 0x20 is set and fifties are counted (1000 → 0x34).
    // From 3101 ms, 0x60 is set with whole seconds (5000 → 0x65), capped at 0x7F.
    const Case cases[] = {
        {false, -5, 0x01}, {false, 0, 0x01}, {false, 5, 0x01}, {false, 10, 0x01}, {true, 10, 0x81},
        {false, 11, 0x01}, {false, 19, 0x01}, {false, 20, 0x02}, {false, 310, 0x1F},
        {false, 311, 0x26}, {false, 1000, 0x34}, {false, 1550, 0x3F},
        {false, 1551, 0x2F}, {false, 3100, 0x3F}, // count d/100 with the 50 ms unit bits
        {false, 3101, 0x63}, {false, 5000, 0x65}, {false, 31000, 0x7F}, {false, 40000, 0x7F}, {true, 40000, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(EncodeEventTiming(c.keyUp, c.delay), c.expected);
    }
}

TEST(CommandBytes, MacroPayloadB)
{
    const SlotEvent events[] = {{0x04, false, 5}, {0x04, true, 1000}, {0x05, false, 40000}};
    const MacroSlotPayload p = BuildMacroPayloadB(3, 0x3A, 0x102, events);
    // The payload is 01, slot 03, key 3A, the low byte of 0x102 (02), then key and timing for each
    // event: 04 01 for down after 5 ms, 04 B4 for up after 1000 ms (0x34 | 0x80), and 05 7F for
    // 40000 ms at the cap.
    EXPECT_EQ(Significant(p), "01 03 3A 02 04 01 04 B4 05 7F");

    const keystead::keycodes::ShortcutStep steps[] = {{0xE2, true}, {0x2C, true}, {0x1B, true}, {0x1B, false}, {0x2C, false}, {0xE2, false}};
    // After 01 0D 10 and one more 01, each step is its key followed by 01 for down or 81 for up.
    EXPECT_EQ(Significant(BuildShortcutPayloadB(13, 0x10, steps)), "01 0D 10 01 E2 01 2C 01 1B 01 1B 81 2C 81 E2 81");
    EXPECT_EQ(Significant(BuildFreedSlotPayloadB(5)), "01 05");
}

TEST(CommandBytes, MacroPayloadBKeepsFirst82Events)
{
    std::vector<SlotEvent> events;
    // 90 events with keys 1 to 90, all down with no delay.
    for (int i = 0; i < 90; ++i)
        events.push_back({static_cast<std::uint8_t>(i + 1), false, 0});
    const MacroSlotPayload p = BuildMacroPayloadB(1, 4, 1, events);
    // Events start at byte 4, two bytes each, so event k sits at 4 + 2(k − 1). The 82nd ends the
    // 168-byte payload, and events 83 to 90 are dropped.
    EXPECT_EQ(p[4 + 2 * 81], 82);       // the 82nd event is the last one
    EXPECT_EQ(p[5 + 2 * 81], 0x01);
    EXPECT_EQ(p.size(), 4u + 2u * 82u); // and it fills the payload exactly
}

TEST(CommandBytes, MacroSlotChunksFollowThePayload)
{
    // Each byte holds its own index, so a chunk's bytes show which payload offsets it carries.
    MacroSlotPayload p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<std::uint8_t>(i);
    // Chunk k carries payload bytes 6k to 6k + 5 after 07 and a byte that is F1 only in chunk 0.
    // Chunk 27 carries bytes 162 to 167, the last of the 168.
    EXPECT_EQ(ToHex(BuildMacroSlotChunk(p, 0)), "07 F1 00 01 02 03 04 05");
    EXPECT_EQ(ToHex(BuildMacroSlotChunk(p, 1)), "07 00 06 07 08 09 0A 0B");
    EXPECT_EQ(ToHex(BuildMacroSlotChunk(p, 27)), "07 00 A2 A3 A4 A5 A6 A7");
}

namespace {

// Keys cycle through 0x04 to 0x1D, odd-indexed events are key-ups, and each has 300 ms.
std::vector<SlotEvent> Events(int count)
{
    std::vector<SlotEvent> events;
    for (int i = 0; i < count; ++i)
        events.push_back({static_cast<std::uint8_t>(4 + i % 26), i % 2 == 1, 300});
    return events;
}

} // namespace

TEST(CommandBytes, MacroSlotChunksA)
{
    struct Case {
        int events;
        std::vector<int> lengths;
    };
    // A single chunk's length byte is 3 plus 3 per event (10 events → 33, 18 → 57). From 19 events
    // on, the macro needs more chunks.
    const Case cases[] = {
        {0, {3}}, {10, {33}}, {18, {57}}, {19, {59, 0}}, {20, {59, 3}}, {39, {59, 59, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        const auto events = Events(c.events);
        const auto chunks = BuildMacroSlotChunksA(4, 3, events);
        ASSERT_EQ(chunks.size(), c.lengths.size());
        // Byte 1 is the command, byte 2 the length, bytes 3 and 4 the little-endian offset (59 · k
        // here), and byte 5 the slot.
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            EXPECT_EQ(chunks[k][1], 0x8E);
            EXPECT_EQ(chunks[k][2], c.lengths[k]);
            EXPECT_EQ(chunks[k][3] | (chunks[k][4] << 8), static_cast<int>(59 * k));
            EXPECT_EQ(chunks[k][5], 4);
        }
    }
}

TEST(CommandBytes, MacroSlotDataA)
{
    const SlotEvent events[] = {{0x04, false, 300}, {0x04, true, 5}};
    const auto chunks = BuildMacroSlotChunksA(1, 500, events);
    ASSERT_EQ(chunks.size(), 1u);
    // repetitions clamped to 255, count 2, down: delay with bit 7 of the high byte,
    // up: bit 7 of the low byte.
    EXPECT_EQ(Significant(chunks[0]), "00 8E 09 00 00 01 FF 02 04 2C 81 04 85");
    // No repetition count and a count of 0 both go out as 1, whereas 500 above was clamped to 255.
    EXPECT_EQ(BuildMacroSlotChunksA(1, std::nullopt, events)[0][6], 1);
    EXPECT_EQ(BuildMacroSlotChunksA(1, 0, events)[0][6], 1);
}

TEST(CommandBytes, MacroSlotDataALongMacroIsCutToTheCountByte)
{
    const auto events = Events(600);
    const auto chunks = BuildMacroSlotChunksA(0, 1, events);
    // The count byte holds at most 255 events, so 600 events give 3 · 255 + 3 = 768 bytes: 768 /
    // 60 + 1 = 13 chunks, with 768 % 60 = 48 bytes in the last.
    ASSERT_EQ(chunks.size(), (3u * 255u + 3u) / 60u + 1u);
    EXPECT_EQ(chunks[0][7], 255);
    EXPECT_EQ(chunks.back()[2], (3 * 255 + 3) % 60);
}

TEST(CommandBytes, TableChunks)
{
    KeyMapTable keyMap{};
    CustomColourTable colours{};
    ColourStreamTable stream{};
    // Each table byte holds its index. colours is the longest table, so one loop fills all three.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = static_cast<std::uint8_t>(i);
        if (i < keyMap.size())
            keyMap[i] = static_cast<std::uint8_t>(i);
        if (i < stream.size())
            stream[i] = static_cast<std::uint8_t>(i);
    }
    struct Case {
        const char* name;
        std::vector<OutputReport> chunks;
        int command;
        std::vector<int> lengths;
    };
    // The lengths add up to the table sizes: 220 for the key map, 440 for custom colours and 330
    // for the colour stream, in chunks of at most 60.
    const Case cases[] = {
        {"key map", BuildKeyMapChunks(keyMap), 0x8D, {60, 60, 60, 40}},
        {"custom colours", BuildCustomColourChunks(colours), 0x8B, {60, 60, 60, 60, 60, 60, 60, 20}},
        {"colour stream", BuildColourStreamChunks(stream), 0xF1, {60, 60, 60, 60, 60, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.chunks.size(), c.lengths.size());
        for (std::size_t k = 0; k < c.chunks.size(); ++k) {
            const OutputReport& r = c.chunks[k];
            const int offset = static_cast<int>(60 * k);
            EXPECT_EQ(r[0], 0);
            EXPECT_EQ(r[1], c.command);
            EXPECT_EQ(r[2], c.lengths[k]);
            EXPECT_EQ(r[3] | (r[4] << 8), offset);
            // Data starts at byte 5, so the first data byte equals the offset's low byte, and the
            // last, at 4 + length, equals offset + length − 1.
            EXPECT_EQ(r[5], static_cast<std::uint8_t>(offset));
            EXPECT_EQ(r[4 + c.lengths[k]], static_cast<std::uint8_t>(offset + c.lengths[k] - 1));
            EXPECT_EQ(r[5 + c.lengths[k]], 0) << "nothing after the chunk's data";
        }
    }
}

TEST(CommandBytes, KeyMapEntries)
{
    // 0x0A at 109 is the last position. 0x0B at 110 lies past it, 0x0C is negative, and 0x0D has
    // no entry.
    const KeyIndexMap positions{{0x04, 0}, {0x05, 1}, {0x06, 2}, {0x07, 3}, {0x08, 4}, {0x09, 5}, {0x0A, 109}, {0x0B, 110}, {0x0C, -1}};
    const KeyToSlotMap slots{{0x06, 2}, {0x0A, 7}};
    const KeyMapEntry rows[] = {
        {0x04, 2, 0x129}, // another key: low byte of the value
        {0x05, 1, 1},     // disabled
        {0x06, 3, 12},    // macro with a slot
        {0x07, 3, 13},    // macro whose upload failed: no slot
        {0x08, 5, 1},     // mouse button: not on the keyboard
        {0x0A, 7, 2},     // shortcut at the last position
        {0x0B, 2, 0x10},  // position out of range
        {0x0C, 2, 0x10},  // negative position
        {0x0D, 2, 0x10},  // no position
    };
    // Two bytes per position, 220 bytes for 110 positions. 0x129 becomes 29 20, disabled becomes
    // 00 20, and macro slot 2 becomes 02 40. The failed macro and the mouse button leave 00 00,
    // and the shortcut at position 109 lands at bytes 218 and 219 as 07 40.
    const KeyMapTable t = BuildKeyMap(rows, positions, slots);
    EXPECT_EQ(ToHex(std::span(t).first(12)), "29 20 00 20 02 40 00 00 00 00 00 00");
    EXPECT_EQ(t[218], 7);
    EXPECT_EQ(t[219], 0x40);
    EXPECT_EQ(Significant(std::span(t).subspan(12, 206)), "");
}

TEST(CommandBytes, ColourTables)
{
    const KeyIndexMap positions{{0x04, 0}, {0x05, 109}, {0x06, 200}};
    const KeyColour colours[] = {{0x04, 0x332211}, {0x05, 0x000001}, {0x06, 0xFFFFFF}, {0x07, 0xFFFFFF}};
    // The custom table uses four bytes per position (0x332211 as 11 22 33, then FF); the stream
    // table uses three with no FF. Both hold 110 positions, so position 200 and key 0x07, which
    // has no position, write nothing.
    const CustomColourTable custom = BuildCustomColourTable(colours, positions);
    EXPECT_EQ(ToHex(std::span(custom).first(8)), "11 22 33 FF 00 00 00 00");
    EXPECT_EQ(ToHex(std::span(custom).last(4)), "01 00 00 FF");
    const ColourStreamTable stream = BuildColourStreamTable(colours, positions);
    EXPECT_EQ(ToHex(std::span(stream).first(6)), "11 22 33 00 00 00");
    EXPECT_EQ(ToHex(std::span(stream).last(3)), "01 00 00");
    EXPECT_EQ(Significant(std::span(stream).subspan(3, 324)), "");
}

TEST(CommandBytes, Replies)
{
    SlotTable table{};
    table.fill(0xEE);
    // Get k fills table bytes 7k to 7k + 6 from the reply bytes after the leading 07. A short
    // reply fills only what it has (09 09 at bytes 7 and 8), get 4 is ignored, and a bare 07
    // changes nothing.
    MergeSlotTableReply(table, 0, std::vector<std::uint8_t>{0x07, 0, 1, 2, 3, 4, 5, 6});
    MergeSlotTableReply(table, 1, std::vector<std::uint8_t>{0x07, 9, 9}); // short reply
    MergeSlotTableReply(table, 4, std::vector<std::uint8_t>{0x07, 1, 1, 1, 1, 1, 1, 1}); // no such get
    MergeSlotTableReply(table, 2, std::vector<std::uint8_t>{0x07});
    EXPECT_EQ(ToHex(std::span(table).first(14)), "00 01 02 03 04 05 06 09 09 EE EE EE EE EE");
    EXPECT_EQ(MacroSlotKey(table, 1), 1);
    EXPECT_EQ(MacroSlotKey(table, 14), 0);
    EXPECT_EQ(FunctionSlotKey(table, 1), 0xEE);
    EXPECT_EQ(FunctionSlotKey(table, 0), 0);

    // Bytes 1 and 2 are the high and low byte of the version. Fewer than three bytes give no
    // version.
    EXPECT_EQ(ParseFirmwareVersion(std::vector<std::uint8_t>{0x07, 0x01, 0x05}), 0x0105);
    EXPECT_EQ(ParseFirmwareVersion(std::vector<std::uint8_t>{0x07, 0x01}), std::nullopt);

    // Level times gain, truncated and clamped to 0..255: 100 × 1.5 → 150, 1000 → 255, −3 → 0, 2.9
    // → 2.
    EXPECT_EQ(MusicLevel(100.0, 1.5), 150);
    EXPECT_EQ(MusicLevel(1000.0, 1.0), 255);
    EXPECT_EQ(MusicLevel(-3.0, 1.0), 0);
    EXPECT_EQ(MusicLevel(2.9, 1.0), 2);
}
