/*
 * Checks the SDK wire format in both directions: EncodeControllerData against blocks written out
 * field by field for protocol versions 4 and 0, EncodePacket and PacketReader against a stream cut
 * into arbitrary pieces, and the Decode* readers against well-formed and truncated request bodies.
 * U32 and Cat build the expected bytes as little-endian integers joined in order. A PacketReader
 * that has once reported Bad is expected to keep reporting Bad, even when a valid packet follows.
 */
#include <gtest/gtest.h>

#include "sdk/SdkProtocol.h"

using namespace keystead::sdk;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes U32(std::uint32_t v)
{
    // Lowest byte first, so U32(0x0000FF) is {0xFF, 0, 0, 0}, the order every multi-byte field in
    // these expected blocks uses.
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Joins the parts in the order given, so an expected block reads in the same order as the fields
// on the wire.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A keyboard with one mode, a 1 x 2 matrix zone and one LED.
Controller Tiny()
{
    Controller c;
    c.name = "K";
    c.vendor = "V";
    c.version = "1";
    c.location = "L";
    Mode direct;
    direct.name = "D";
    direct.value = 7;
    // These two flags appear in the expected mode blocks as the single field 0x30.
    direct.flags = ModeFlag::HasPerLedColor | ModeFlag::HasBrightness;
    direct.brightnessMin = 1;
    direct.brightnessMax = 4;
    direct.brightness = 3;
    direct.colorMode = ColorMode::PerLed;
    c.modes = {direct};
    Zone z;
    z.name = "Z";
    z.ledsCount = 1;
    z.matrixHeight = 1;
    z.matrixWidth = 2;
    // The empty second cell shows up in the expected zone block as U32(0xFFFFFFFF).
    z.matrix = {0, kNoLed};
    c.zones = {z};
    c.leds = {{"A", 4}};
    c.colours = {0x0000FF};
    return c;
}

} // namespace

// The controller block as a client of each version reads it, written out byte by byte from the
// protocol's documentation: texts are a 16-bit length with the terminator, then the bytes and 0.
TEST(SdkProtocolTest, ControllerDataAsEachVersionReadsIt)
{
    // Each text is its 16-bit length counting the terminator, then the bytes and 0: "K" becomes 2,
    // 0, 'K', 0, and the empty description becomes 1, 0, 0.
    const Bytes head4 = {5, 0, 0, 0, /*name*/ 2, 0, 'K', 0, /*vendor*/ 2, 0, 'V', 0, /*description*/ 1, 0, 0,
                         /*version*/ 2, 0, '1', 0, /*serial*/ 1, 0, 0, /*location*/ 2, 0, 'L', 0};
    // Mode count 1 and active mode 0, then the name of the single mode.
    const Bytes modesHead = {1, 0, /*active*/ 0, 0, 0, 0, /*name*/ 2, 0, 'D', 0};
    // Value 7 and flags 0x30, the brightness range 1 to 4, brightness 3 and colour mode 1 for
    // PerLed, closed by a 16-bit colour count of 0.
    const Bytes mode4 = Cat({U32(7), U32(0x30), U32(0), U32(0), /*brightness range*/ U32(1), U32(4), U32(0), U32(0),
                             /*speed*/ U32(0), /*brightness*/ U32(3), U32(0), /*colour mode*/ U32(1), {0, 0}});
    // The 16-bit matrix size of 16 is height (4) plus width (4) plus two cells of 4 bytes each,
    // and the second cell is the empty one.
    const Bytes zone = Cat({{1, 0, /*name*/ 2, 0, 'Z', 0}, U32(2), U32(1), U32(1), U32(1),
                            /*matrix bytes*/ {16, 0}, U32(1), U32(2), U32(0), U32(0xFFFFFFFF)});
    // LED count 1, LED "A" with value 4, then colour count 1 and the single colour 0x0000FF.
    const Bytes tail = Cat({{1, 0, 2, 0, 'A', 0}, U32(4), {1, 0}, U32(0x0000FF)});
    const Bytes body4 = Cat({head4, modesHead, mode4, zone, /*segments*/ {0, 0}, tail});
    // The leading size counts its own 4 bytes as well as the body.
    EXPECT_EQ(EncodeControllerData(Tiny(), 4), Cat({U32(std::uint32_t(body4.size() + 4)), body4}));

    // Version 0: no vendor, no brightness fields, no segment count.
    Bytes head0 = head4;
    // Bytes 0 to 3 are the leading field and 4 to 7 the name, so bytes 8 to 11 are exactly the
    // vendor text 2, 0, 'V', 0.
    head0.erase(head0.begin() + 8, head0.begin() + 12);
    // Three 32-bit fields shorter than mode4: the brightness range and the brightness are gone,
    // and the colour mode 1 moves up.
    const Bytes mode0 = Cat({U32(7), U32(0x30), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(1), {0, 0}});
    // Unlike body4, there is no 16-bit segment count between the zone and the tail.
    const Bytes body0 = Cat({head0, modesHead, mode0, zone, tail});
    EXPECT_EQ(EncodeControllerData(Tiny(), 0), Cat({U32(std::uint32_t(body0.size() + 4)), body0}));
}

TEST(SdkProtocolTest, PacketsAreCutFromAStreamInAnyPieces)
{
    // A 16-byte header with an empty body, then a header with an 8-byte body holding LED index 5
    // and its colour.
    const Bytes stream = Cat({EncodePacket(0, PacketId::RequestControllerCount, {}),
                              EncodePacket(3, PacketId::UpdateSingleLed, Cat({U32(5), U32(0x00FF00)}))});
    // Each header is 16 bytes, so the second packet is 16 + 8 = 24 bytes.
    ASSERT_EQ(stream.size(), 16u + 24u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{'O', 'R', 'G', 'B'}));
    // 1 splits every field, 7 cuts inside both headers, 16 ends a piece exactly at the first
    // packet's end, and 40 feeds the whole stream at once.
    for (std::size_t piece : {1u, 7u, 16u, 40u}) {
        PacketReader reader;
        std::vector<Packet> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            // The last piece may be short: with pieces of 7 the final Feed starts at 35 and passes
            // 5 bytes.
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            Packet p;
            // One Feed can complete zero, one or two packets, so every ready packet is drained
            // before the next Feed.
            while (reader.Next(p) == PacketReader::Status::Ready)
                got.push_back(p);
        }
        ASSERT_EQ(got.size(), 2u) << piece;
        EXPECT_EQ(got[1].device, 3u);
        EXPECT_EQ(got[1].id, PacketId::UpdateSingleLed);
        EXPECT_EQ(DecodeUpdateSingleLed(got[1].body)->colour, 0x00FF00u);
    }
}

TEST(SdkProtocolTest, ABadHeaderSpoilsTheStream)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes oversized = EncodePacket(0, PacketId::UpdateLeds, {});
    // Bytes 12 to 15 are the little-endian body length, so setting byte 12 to 1 and byte 14 to
    // 0x40 gives 0x00400001.
    oversized[12] = 1, oversized[14] = 0x40;  // 4 MiB and one byte
    Bytes badMagic = EncodePacket(0, PacketId::RequestControllerCount, {});
    badMagic[0] = 'X';
    for (const Case& c : {Case{"body over the cap", oversized}, Case{"no magic", badMagic}}) {
        PacketReader reader;
        reader.Feed(c.bytes.data(), c.bytes.size());
        Packet p;
        EXPECT_EQ(reader.Next(p), PacketReader::Status::Bad) << c.what;
        // A valid packet fed after the bad header must still be refused: the reader does not try
        // to find the next magic.
        const Bytes good = EncodePacket(0, PacketId::RequestControllerCount, {});
        reader.Feed(good.data(), good.size());
        EXPECT_EQ(reader.Next(p), PacketReader::Status::Bad) << c.what;
    }
}

TEST(SdkProtocolTest, RequestBodiesAreReadOnlyWhereTheBytesHoldThem)
{
    // The size field of 14 is 4 (size) + 2 (count) + 2 colours of 4 bytes; the second colour's top
    // byte 0xFF is not part of the decoded value.
    const Bytes leds = Cat({U32(14), {2, 0}, U32(0x112233), U32(0xFF445566)});
    ASSERT_TRUE(DecodeUpdateLeds(leds));
    EXPECT_EQ(*DecodeUpdateLeds(leds), (std::vector<Colour>{0x112233, 0x445566}));  // padding byte dropped

    // 14 bytes here too: size 4, zone index 0 as 4, count 2, one colour 4.
    const Bytes zone = Cat({U32(14), U32(0), {1, 0}, U32(0x0000FF)});
    ASSERT_TRUE(DecodeUpdateZoneLeds(zone));
    EXPECT_EQ(DecodeUpdateZoneLeds(zone)->colours, (std::vector<Colour>{0x0000FF}));

    Mode m;
    m.name = "Wave";
    m.value = 3;
    m.speed = 2;
    m.brightness = 4;
    m.direction = Direction::Right;
    m.colorMode = ColorMode::ModeSpecific;
    m.colours = {0x00FF00};
    // Index 2, then "Wave" with length 5 including its terminator, value 3 and eight zero fields;
    // the trailing fields carry speed 2, brightness 4, the direction and the colour mode, then one
    // colour.
    const Bytes mode = Cat({U32(2), {5, 0, 'W', 'a', 'v', 'e', 0}, U32(3), U32(0), U32(0), U32(0), U32(0), U32(0),
                            U32(0), U32(0), U32(2), U32(4), U32(1), U32(2), {1, 0}, U32(0x00FF00)});
    // As with the controller block, the leading size counts its own 4 bytes.
    const Bytes withSize = Cat({U32(std::uint32_t(mode.size() + 4)), mode});
    // Read with protocol version 3, the layout the bytes above follow.
    const auto update = DecodeUpdateMode(withSize, 3);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->index, 2u);
    EXPECT_EQ(update->mode, m);

    struct Case {
        const char* what;
        bool decoded;
    };
    // Each decoder runs while the array is built; every case must come back empty instead of
    // reading past the bytes it was given.
    const Case bad[] = {
        {"more colours than bytes", bool(DecodeUpdateLeds(Cat({U32(10), {3, 0}, U32(1)})))},
        {"size field past the body", bool(DecodeUpdateLeds(Cat({U32(99), {0, 0}})))},
        {"no count", bool(DecodeUpdateLeds(U32(4)))},
        {"zone without count", bool(DecodeUpdateZoneLeds(Cat({U32(8), U32(0)})))},
        {"short single LED", bool(DecodeUpdateSingleLed(U32(1)))},
        {"mode name past the body", bool(DecodeUpdateMode(Cat({U32(10), U32(0), {200, 0}}), 3))},
        {"mode cut short", bool(DecodeUpdateMode(Bytes(withSize.begin(), withSize.end() - 8), 3))},
    };
    for (const Case& c : bad)
        EXPECT_FALSE(c.decoded) << c.what;
}

TEST(SdkProtocolTest, ProfileListAndTexts)
{
    // 15 = 4 (size) + 2 (count) + 4 for "a" (length 2, byte, 0) + 5 for "bc" (length 3, two bytes,
    // 0).
    EXPECT_EQ(EncodeProfileList({"a", "bc"}), Cat({U32(15), {2, 0, 2, 0, 'a', 0, 3, 0, 'b', 'c', 0}}));
    // Reading stops at the first 0; without a 0 every byte is kept, and no bytes give an empty
    // text.
    EXPECT_EQ(DecodeText({'n', 'o', 'd', 'e', 0, 'x'}), "node");
    EXPECT_EQ(DecodeText({'n', 'o'}), "no");
    EXPECT_EQ(DecodeText({}), "");
}
