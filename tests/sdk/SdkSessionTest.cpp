/*
 * Drives Connection directly, without sockets: Client encodes one packet, passes it to Receive and
 * parses the reply bytes back into packets. FakeKeyboard records each call the connection makes on
 * its ControllerHost, so a test checks both the answers and what reached the keyboard: version
 * negotiation, the controller description, colours kept within the three LEDs, profile listing and
 * loading, and closing on malformed input.
 */
#include <gtest/gtest.h>

#include "sdk/SdkSession.h"

using namespace keystead::sdk;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes U32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Three LEDs in one matrix zone; with connected false, Describe gives nothing and LedCount 0.
struct FakeKeyboard : ControllerHost {
    bool connected = true;
    std::vector<std::pair<std::size_t, std::vector<Colour>>> leds;
    std::vector<std::pair<std::size_t, Mode>> modes;
    int customModes = 0;
    std::vector<std::string> loaded;

    std::optional<Controller> Describe() override
    {
        if (!connected)
            return std::nullopt;
        Controller c;
        c.name = "Board";
        c.leds = {{"Key: Esc", 0}, {"Key: F1", 1}, {"Key: F2", 2}};
        c.colours = {0, 0, 0};
        c.zones = {Zone{"Keyboard", kZoneTypeMatrix, 3, 1, 3, {0, 1, 2}}};
        return c;
    }
    std::size_t LedCount() override { return connected ? 3 : 0; }
    void SetLeds(std::size_t first, const std::vector<Colour>& c) override { leds.emplace_back(first, c); }
    void SetCustomMode() override { ++customModes; }
    void SetMode(std::size_t index, const Mode& m) override { modes.emplace_back(index, m); }
    std::vector<std::string> ProfileNames() override { return {"Profile 1", "Gaming"}; }
    void LoadProfile(const std::string& name) override { loaded.push_back(name); }
};

// Sends one packet through a fresh connection's stream and returns the answer's packets.
struct Client {
    FakeKeyboard keyboard;
    // The connection holds the keyboard, which is declared first so that it is constructed before
    // the connection.
    Connection connection{keyboard};
    bool open = true;

    std::vector<Packet> Send(std::uint32_t device, std::uint32_t id, const Bytes& body = {})
    {
        const Bytes bytes = EncodePacket(device, id, body);
        Bytes reply;
        // Keeps Receive's result: false means the connection must be closed.
        open = connection.Receive(bytes.data(), bytes.size(), reply);
        PacketReader reader;
        reader.Feed(reply.data(), reply.size());
        std::vector<Packet> out;
        Packet p;
        while (reader.Next(p) == PacketReader::Status::Ready)
            out.push_back(p);
        return out;
    }
};

Bytes Leds(std::initializer_list<Colour> colours)
{
    // Size field = 4 + 2 + 4 per colour, e.g. 26 for five colours; the count is 16-bit with only
    // its low byte set, so this helper fits up to 255 colours.
    Bytes body = U32(std::uint32_t(4 + 2 + 4 * colours.size()));
    body.push_back(std::uint8_t(colours.size()));
    body.push_back(0);
    for (Colour c : colours) {
        const Bytes b = U32(c);
        body.insert(body.end(), b.begin(), b.end());
    }
    return body;
}

} // namespace

TEST(SdkSessionTest, NegotiatesTheVersionAndDescribesTheKeyboard)
{
    Client client;
    // The client offers version 5; the answer and the stored state are the server's own version.
    auto answer = client.Send(0, PacketId::RequestProtocolVersion, U32(5));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].body, U32(kServerProtocolVersion));
    EXPECT_EQ(client.connection.State().Protocol(), kServerProtocolVersion);

    client.Send(0, PacketId::SetClientName, {'n', 'o', 'd', 'e', 0});
    EXPECT_EQ(client.connection.State().ClientName(), "node");

    answer = client.Send(0, PacketId::RequestControllerCount);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].body, U32(1));

    answer = client.Send(0, PacketId::RequestControllerData, U32(4));
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].body, EncodeControllerData(*client.keyboard.Describe(), 4));
    // A controller that is not there goes unanswered, as the protocol has it.
    EXPECT_TRUE(client.Send(1, PacketId::RequestControllerData, U32(4)).empty());

    client.keyboard.connected = false;
    // With the keyboard gone the count is 0, yet the connection stays open.
    EXPECT_EQ(client.Send(0, PacketId::RequestControllerCount)[0].body, U32(0));
    EXPECT_TRUE(client.open);
}

TEST(SdkSessionTest, ColoursReachTheKeyboardInsideItsLeds)
{
    Client client;
    // Five colours for three LEDs: the keyboard gets the first three.
    client.Send(0, PacketId::UpdateLeds, Leds({1, 2, 3, 4, 5}));  // two too many: cut
    Bytes zone = U32(0);
    const Bytes leds = Leds({9});
    // Takes the count and colour from Leds({9}) without its size field, after zone index 0; the
    // size prefix added next makes 4 + 4 + 2 + 4 = 14.
    zone.insert(zone.end(), leds.begin() + 4, leds.end());
    const Bytes zoneBody = [&] {
        Bytes b = U32(std::uint32_t(zone.size() + 4));
        b.insert(b.end(), zone.begin(), zone.end());
        return b;
    }();
    client.Send(0, PacketId::UpdateZoneLeds, zoneBody);
    Bytes single = U32(2);
    const Bytes colour = U32(0x00ABCDEF);
    single.insert(single.end(), colour.begin(), colour.end());
    client.Send(0, PacketId::UpdateSingleLed, single);
    // LED 3 is past the last LED (0 to 2), so this update never reaches the keyboard.
    client.Send(0, PacketId::UpdateSingleLed, [&] { Bytes b = U32(3); b.insert(b.end(), colour.begin(), colour.end()); return b; }());
    client.Send(7, PacketId::UpdateLeds, Leds({1}));  // no controller 7
    client.Send(0, PacketId::SetCustomMode);
    // Three calls: the clipped update, the zone update and LED 2; LED 3 and controller 7 add none.
    ASSERT_EQ(client.keyboard.leds.size(), 3u);
    EXPECT_EQ(client.keyboard.leds[0], (std::pair<std::size_t, std::vector<Colour>>{0, {1, 2, 3}}));
    EXPECT_EQ(client.keyboard.leds[1], (std::pair<std::size_t, std::vector<Colour>>{0, {9}}));
    EXPECT_EQ(client.keyboard.leds[2], (std::pair<std::size_t, std::vector<Colour>>{2, {0xABCDEF}}));
    EXPECT_EQ(client.keyboard.customModes, 1);
    EXPECT_TRUE(client.open);
}

TEST(SdkSessionTest, ProfilesAreListedAndLoadedByName)
{
    Client client;
    const auto answer = client.Send(0, PacketId::RequestProfileList);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].body, EncodeProfileList({"Profile 1", "Gaming"}));
    // The name is sent with its terminator and loaded without it.
    client.Send(0, PacketId::RequestLoadProfile, {'G', 'a', 'm', 'i', 'n', 'g', 0});
    EXPECT_EQ(client.keyboard.loaded, (std::vector<std::string>{"Gaming"}));
}

TEST(SdkSessionTest, UnknownRequestsAreIgnoredAndMalformedOnesCloseTheConnection)
{
    Client client;
    // An unknown id gets no reply and leaves the connection open.
    EXPECT_TRUE(client.Send(0, 9999, {1, 2, 3}).empty());
    EXPECT_TRUE(client.Send(0, PacketId::RequestRescanDevices).empty());
    EXPECT_TRUE(client.open);

    // The body holds only its size field, so the colour count is missing; the connection closes
    // before anything reaches the keyboard.
    client.Send(0, PacketId::UpdateLeds, U32(6));  // no colour count
    EXPECT_FALSE(client.open);
    EXPECT_TRUE(client.keyboard.leds.empty());

    // Garbage instead of a header ends the stream at once.
    FakeKeyboard keyboard;
    Connection connection(keyboard);
    Bytes reply;
    // 32 'A' bytes have no magic, so Receive refuses them without writing any reply.
    const Bytes junk(32, 0x41);
    EXPECT_FALSE(connection.Receive(junk.data(), junk.size(), reply));
    EXPECT_TRUE(reply.empty());
}
