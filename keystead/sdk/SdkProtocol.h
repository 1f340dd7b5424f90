#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wire format of the lighting SDK protocol that RGB effect engines and scripts speak over
// TCP: a 16-byte header ("ORGB", device index, packet id, body size, little-endian) and a body.
// Everything read here comes from the network: every size and count is checked against the
// bytes at hand before it is used.
namespace keystead::sdk {

constexpr std::uint32_t kHeaderSize = 16;
// A larger body closes the connection: no request of the protocol comes near it.
constexpr std::uint32_t kMaxBodySize = 4u * 1024 * 1024;
// The newest protocol version this server speaks (segments in zones; no plugin list).
constexpr std::uint32_t kServerProtocolVersion = 4;
constexpr std::uint32_t kNoLed = 0xFFFFFFFFu;

namespace PacketId {
constexpr std::uint32_t RequestControllerCount = 0;
constexpr std::uint32_t RequestControllerData = 1;
constexpr std::uint32_t RequestProtocolVersion = 40;
constexpr std::uint32_t SetClientName = 50;
constexpr std::uint32_t DeviceListUpdated = 100;
constexpr std::uint32_t RequestRescanDevices = 140;
constexpr std::uint32_t RequestProfileList = 150;
constexpr std::uint32_t RequestSaveProfile = 151;
constexpr std::uint32_t RequestLoadProfile = 152;
constexpr std::uint32_t RequestDeleteProfile = 153;
constexpr std::uint32_t ResizeZone = 1000;
constexpr std::uint32_t UpdateLeds = 1050;
constexpr std::uint32_t UpdateZoneLeds = 1051;
constexpr std::uint32_t UpdateSingleLed = 1052;
constexpr std::uint32_t SetCustomMode = 1100;
constexpr std::uint32_t UpdateMode = 1101;
constexpr std::uint32_t SaveMode = 1102;
} // namespace PacketId

// Bits of a mode's flags.
namespace ModeFlag {
constexpr std::uint32_t HasSpeed = 1u << 0;
constexpr std::uint32_t HasDirectionLR = 1u << 1;
constexpr std::uint32_t HasDirectionUD = 1u << 2;
constexpr std::uint32_t HasDirectionHV = 1u << 3;
constexpr std::uint32_t HasBrightness = 1u << 4;
constexpr std::uint32_t HasPerLedColor = 1u << 5;
constexpr std::uint32_t HasModeSpecificColor = 1u << 6;
constexpr std::uint32_t HasRandomColor = 1u << 7;
constexpr std::uint32_t ManualSave = 1u << 8;
} // namespace ModeFlag

namespace ColorMode {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t PerLed = 1;
constexpr std::uint32_t ModeSpecific = 2;
constexpr std::uint32_t Random = 3;
} // namespace ColorMode

namespace Direction {
constexpr std::uint32_t Left = 0;
constexpr std::uint32_t Right = 1;
constexpr std::uint32_t Up = 2;
constexpr std::uint32_t Down = 3;
} // namespace Direction

constexpr std::int32_t kDeviceTypeKeyboard = 5;
constexpr std::int32_t kZoneTypeMatrix = 2;

// Colours travel as 4 bytes red, green, blue, 0: read little-endian that is 0x00BBGGRR, the
// same value as the COLORREF the rest of the program keeps.
using Colour = std::uint32_t;

struct Mode {
    std::string name;
    std::int32_t value = 0;
    std::uint32_t flags = 0;
    std::uint32_t speedMin = 0;
    std::uint32_t speedMax = 0;
    std::uint32_t brightnessMin = 0;
    std::uint32_t brightnessMax = 0;
    std::uint32_t colorsMin = 0;
    std::uint32_t colorsMax = 0;
    std::uint32_t speed = 0;
    std::uint32_t brightness = 0;
    std::uint32_t direction = 0;
    std::uint32_t colorMode = ColorMode::None;
    std::vector<Colour> colours;
    bool operator==(const Mode&) const = default;
};

struct Zone {
    std::string name;
    std::int32_t type = kZoneTypeMatrix;
    std::uint32_t ledsCount = 0;
    std::uint32_t matrixHeight = 0;
    std::uint32_t matrixWidth = 0;
    std::vector<std::uint32_t> matrix;  // row by row, an LED index or kNoLed
    bool operator==(const Zone&) const = default;
};

struct Led {
    std::string name;
    std::uint32_t value = 0;
    bool operator==(const Led&) const = default;
};

struct Controller {
    std::int32_t type = kDeviceTypeKeyboard;
    std::string name;
    std::string vendor;
    std::string description;
    std::string version;
    std::string serial;
    std::string location;
    std::int32_t activeMode = 0;
    std::vector<Mode> modes;
    std::vector<Zone> zones;
    std::vector<Led> leds;
    std::vector<Colour> colours;
    bool operator==(const Controller&) const = default;
};

struct Header {
    std::uint32_t device = 0;
    std::uint32_t id = 0;
    std::uint32_t size = 0;
};

struct Packet {
    std::uint32_t device = 0;
    std::uint32_t id = 0;
    std::vector<std::uint8_t> body;
};

// Cuts a byte stream into packets. A header without the magic or with a body over the cap makes
// the stream unusable (the connection is closed; the protocol has no way to find the next
// header).
class PacketReader {
public:
    enum class Status { NeedMore, Ready, Bad };
    void Feed(const std::uint8_t* data, std::size_t size);
    // The next whole packet, when the bytes fed so far hold one.
    Status Next(Packet& packet);

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_start = 0;
    bool m_bad = false;
};

std::vector<std::uint8_t> EncodePacket(std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& body);
std::vector<std::uint8_t> EncodeUint32(std::uint32_t value);
// The controller as a client of `protocol` reads it (fields of later versions left out).
std::vector<std::uint8_t> EncodeControllerData(const Controller& controller, std::uint32_t protocol);
std::vector<std::uint8_t> EncodeProfileList(const std::vector<std::string>& names);

// Requests' bodies; nothing when the body does not hold what its sizes and counts say.
std::optional<std::vector<Colour>> DecodeUpdateLeds(const std::vector<std::uint8_t>& body);
struct ZoneColours {
    std::uint32_t zone = 0;
    std::vector<Colour> colours;
};
std::optional<ZoneColours> DecodeUpdateZoneLeds(const std::vector<std::uint8_t>& body);
struct SingleLed {
    std::uint32_t led = 0;
    Colour colour = 0;
};
std::optional<SingleLed> DecodeUpdateSingleLed(const std::vector<std::uint8_t>& body);
struct ModeUpdate {
    std::uint32_t index = 0;
    Mode mode;
};
std::optional<ModeUpdate> DecodeUpdateMode(const std::vector<std::uint8_t>& body, std::uint32_t protocol);
// A NUL-terminated text (client name, profile name); the terminator may be missing.
std::string DecodeText(const std::vector<std::uint8_t>& body);

} // namespace keystead::sdk
