/*
 * Turns the lighting SDK's packets into bytes and back. Writer appends little-endian fields to a
 * growing vector, and Reader walks a borrowed body with a cursor whose every read fails instead of
 * passing the end. WriteMode and ReadMode share the version gates, so a mode's layout depends on
 * the protocol the client speaks. PacketReader buffers what the socket delivers and hands out
 * whole packets. The encoders build answer bodies, and the decoders return nothing as soon as any
 * field runs short.
 */
#include "sdk/SdkProtocol.h"

#include <algorithm>
#include <cstring>

namespace keystead::sdk {

namespace {

// Compared byte for byte with the start of every header; any other start marks the stream bad.
constexpr std::uint8_t kMagic[4] = {'O', 'R', 'G', 'B'};
// Brightness fields joined the mode data with version 3, the vendor text with version 1,
// segments with version 4.
constexpr std::uint32_t kVendorSince = 1;
// Writer and reader must use the same gate: a version 2 mode leaves out brightnessMin,
// brightnessMax and brightness, so it is 12 bytes shorter.
constexpr std::uint32_t kBrightnessSince = 3;
constexpr std::uint32_t kSegmentsSince = 4;

class Writer {
public:
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    // Length (with the terminator), bytes, terminator; a text too long for the length field is cut.
    void Text(std::string_view text)
    {
        // The cap of 0xFFFE keeps size + 1 inside 16 bits: a 70000-byte text is sent as 65534
        // bytes plus the terminator, with a length field of 65535.
        const std::size_t size = std::min<std::size_t>(text.size(), 0xFFFE);
        U16(static_cast<std::uint16_t>(size + 1));
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
        m_bytes.push_back(0);
    }
    // A count field of 16 bits: lists longer than it can say are cut by the callers' limits.
    void Count(std::size_t n) { U16(static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF))); }
    void Colours(const std::vector<Colour>& colours)
    {
        // The same clamp as Count gets, so the count field always matches the number of colours
        // that follow; the mask clears the fourth byte.
        const std::size_t n = std::min<std::size_t>(colours.size(), 0xFFFF);
        Count(n);
        for (std::size_t i = 0; i < n; ++i)
            U32(colours[i] & 0x00FFFFFFu);
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    void Raw(const void* p, std::size_t n)
    {
        // The protocol is little-endian, as is every machine this program builds for.
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + n);
        std::memcpy(m_bytes.data() + at, p, n);
    }
    std::vector<std::uint8_t> m_bytes;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    bool U16(std::uint16_t& v) { return Raw(&v, 2); }
    bool U32(std::uint32_t& v) { return Raw(&v, 4); }
    bool I32(std::int32_t& v) { return Raw(&v, 4); }
    // The length includes the terminator, and trailing NULs are stripped, so a length of 0 or 1
    // gives an empty text. On failure the cursor has already passed the length field, but every
    // caller then gives up on the body.
    bool Text(std::string& text)
    {
        std::uint16_t size = 0;
        if (!U16(size) || size > Left())
            return false;
        const auto* p = reinterpret_cast<const char*>(m_bytes.data() + m_at);
        std::size_t len = size;
        while (len > 0 && p[len - 1] == '\0')
            --len;
        text.assign(p, len);
        m_at += size;
        return true;
    }
    bool Colours(std::vector<Colour>& colours)
    {
        std::uint16_t n = 0;
        // The count is checked against the bytes left before resizing, so a claim of 65535 colours
        // with 8 bytes left fails without allocating; after this check the reads in the loop
        // cannot fail.
        if (!U16(n) || std::size_t{n} * 4 > Left())
            return false;
        colours.resize(n);
        for (auto& c : colours) {
            U32(c);
            c &= 0x00FFFFFFu;
        }
        return true;
    }
    // Every advance is checked first, so m_at never passes the end and this never wraps.
    std::size_t Left() const { return m_bytes.size() - m_at; }

private:
    bool Raw(void* p, std::size_t n)
    {
        if (Left() < n)
            return false;
        std::memcpy(p, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

// The field order here is the wire order; the mode's name is written by the caller just before.
void WriteMode(Writer& w, const Mode& m, std::uint32_t protocol)
{
    w.I32(m.value);
    w.U32(m.flags);
    w.U32(m.speedMin);
    w.U32(m.speedMax);
    if (protocol >= kBrightnessSince) {
        w.U32(m.brightnessMin);
        w.U32(m.brightnessMax);
    }
    w.U32(m.colorsMin);
    w.U32(m.colorsMax);
    w.U32(m.speed);
    if (protocol >= kBrightnessSince)
        w.U32(m.brightness);
    w.U32(m.direction);
    w.U32(m.colorMode);
    w.Colours(m.colours);
}

// Mirrors WriteMode field for field; the && chain stops at the first field the body cannot hold.
bool ReadMode(Reader& r, Mode& m, std::uint32_t protocol)
{
    bool ok = r.I32(m.value) && r.U32(m.flags) && r.U32(m.speedMin) && r.U32(m.speedMax);
    if (ok && protocol >= kBrightnessSince)
        ok = r.U32(m.brightnessMin) && r.U32(m.brightnessMax);
    ok = ok && r.U32(m.colorsMin) && r.U32(m.colorsMax) && r.U32(m.speed);
    if (ok && protocol >= kBrightnessSince)
        ok = r.U32(m.brightness);
    return ok && r.U32(m.direction) && r.U32(m.colorMode) && r.Colours(m.colours);
}

// The body's own size field, where a request carries one, may not claim more than the body.
bool SizeFieldMatches(Reader& r, std::size_t bodySize)
{
    std::uint32_t size = 0;
    // Only the upper bound is checked; the fields after it are still read from the whole body.
    return r.U32(size) && size <= bodySize;
}

std::vector<std::uint8_t> WithSizeField(std::vector<std::uint8_t> rest)
{
    // The size field counts itself: a 10-byte rest gives a field of 14.
    const auto size = static_cast<std::uint32_t>(rest.size() + 4);
    std::vector<std::uint8_t> out = EncodeUint32(size);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

} // namespace

void PacketReader::Feed(const std::uint8_t* data, std::size_t size)
{
    if (m_bad || size == 0)
        return;
    // The buffer is reset only once every byte has been consumed, which avoids shifting a partial
    // packet.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

PacketReader::Status PacketReader::Next(Packet& packet)
{
    if (m_bad)
        return Status::Bad;
    const std::size_t have = m_buffer.size() - m_start;
    if (have < kHeaderSize)
        return Status::NeedMore;
    const std::uint8_t* h = m_buffer.data() + m_start;
    Header header;
    // Device, id and size sit at offsets 4, 8 and 12 after the magic, in the same byte order
    // Writer uses.
    std::memcpy(&header.device, h + 4, 4);
    std::memcpy(&header.id, h + 8, 4);
    std::memcpy(&header.size, h + 12, 4);
    // m_bad sticks: Feed ignores every later byte, and each later call returns Bad.
    if (std::memcmp(h, kMagic, 4) != 0 || header.size > kMaxBodySize) {
        m_bad = true;
        m_buffer.clear();
        m_start = 0;
        return Status::Bad;
    }
    // The header stays in the buffer until the whole body is there, and the next call parses it
    // again.
    if (have - kHeaderSize < header.size)
        return Status::NeedMore;
    packet.device = header.device;
    packet.id = header.id;
    packet.body.assign(h + kHeaderSize, h + kHeaderSize + header.size);
    m_start += kHeaderSize + header.size;
    // Keep the buffer from growing with a client that never lets it run empty.
    if (m_start > kMaxBodySize) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    return Status::Ready;
}

std::vector<std::uint8_t> EncodePacket(std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& body)
{
    Writer w;
    // The magic is pushed as single bytes so that its order stays fixed, unlike a U32.
    for (std::uint8_t b : kMagic)
        w.Bytes().push_back(b);
    w.U32(device);
    w.U32(id);
    w.U32(static_cast<std::uint32_t>(body.size()));
    auto& out = w.Bytes();
    out.insert(out.end(), body.begin(), body.end());
    return std::move(out);
}

std::vector<std::uint8_t> EncodeUint32(std::uint32_t value)
{
    Writer w;
    w.U32(value);
    return std::move(w.Bytes());
}

std::vector<std::uint8_t> EncodeControllerData(const Controller& c, std::uint32_t protocol)
{
    Writer w;
    w.I32(c.type);
    w.Text(c.name);
    if (protocol >= kVendorSince)
        w.Text(c.vendor);
    w.Text(c.description);
    w.Text(c.version);
    w.Text(c.serial);
    w.Text(c.location);
    w.Count(c.modes.size());
    w.I32(c.activeMode);
    for (const Mode& m : c.modes) {
        w.Text(m.name);
        WriteMode(w, m, protocol);
    }
    w.Count(c.zones.size());
    for (const Zone& z : c.zones) {
        w.Text(z.name);
        w.I32(z.type);
        w.U32(z.ledsCount);  // minimum
        w.U32(z.ledsCount);  // maximum: the keyboard's zone cannot be resized
        w.U32(z.ledsCount);
        // The matrix length counts the height and width fields plus one field per cell: 6 rows of
        // 21 give 126 cells and 512 bytes. A mismatch with matrix.size(), an empty matrix or more
        // than 16381 cells sends a length of 0 and no matrix.
        const std::size_t cells = std::size_t{z.matrixHeight} * z.matrixWidth;
        const std::size_t matrixBytes = (cells + 2) * 4;
        if (cells == 0 || cells != z.matrix.size() || matrixBytes > 0xFFFF) {
            w.U16(0);
        } else {
            w.U16(static_cast<std::uint16_t>(matrixBytes));
            w.U32(z.matrixHeight);
            w.U32(z.matrixWidth);
            for (std::uint32_t cell : z.matrix)
                w.U32(cell);
        }
        if (protocol >= kSegmentsSince)
            w.U16(0);
    }
    w.Count(c.leds.size());
    for (const Led& led : c.leds) {
        w.Text(led.name);
        w.U32(led.value);
    }
    w.Colours(c.colours);
    return WithSizeField(std::move(w.Bytes()));
}

std::vector<std::uint8_t> EncodeProfileList(const std::vector<std::string>& names)
{
    Writer w;
    w.Count(names.size());
    // The loop bound matches the clamp in Count, so the number of names written equals the count
    // sent.
    for (std::size_t i = 0; i < std::min<std::size_t>(names.size(), 0xFFFF); ++i)
        w.Text(names[i]);
    return WithSizeField(std::move(w.Bytes()));
}

std::optional<std::vector<Colour>> DecodeUpdateLeds(const std::vector<std::uint8_t>& body)
{
    Reader r(body);
    std::vector<Colour> colours;
    if (!SizeFieldMatches(r, body.size()) || !r.Colours(colours))
        return std::nullopt;
    return colours;
}

std::optional<ZoneColours> DecodeUpdateZoneLeds(const std::vector<std::uint8_t>& body)
{
    Reader r(body);
    ZoneColours out;
    if (!SizeFieldMatches(r, body.size()) || !r.U32(out.zone) || !r.Colours(out.colours))
        return std::nullopt;
    return out;
}

std::optional<SingleLed> DecodeUpdateSingleLed(const std::vector<std::uint8_t>& body)
{
    Reader r(body);
    SingleLed out;
    // This request has no size field of its own, so the body starts with the LED index.
    if (!r.U32(out.led) || !r.U32(out.colour))
        return std::nullopt;
    out.colour &= 0x00FFFFFFu;
    return out;
}

std::optional<ModeUpdate> DecodeUpdateMode(const std::vector<std::uint8_t>& body, std::uint32_t protocol)
{
    Reader r(body);
    ModeUpdate out;
    // The mode's name comes before its fields, in the same order EncodeControllerData writes them.
    if (!SizeFieldMatches(r, body.size()) || !r.U32(out.index) || !r.Text(out.mode.name) ||
        !ReadMode(r, out.mode, protocol))
        return std::nullopt;
    return out;
}

std::string DecodeText(const std::vector<std::uint8_t>& body)
{
    // Everything after the first NUL is ignored; without a NUL the whole body is the text.
    const auto end = std::find(body.begin(), body.end(), std::uint8_t{0});
    return std::string(body.begin(), end);
}

} // namespace keystead::sdk
