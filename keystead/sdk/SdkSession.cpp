#include "sdk/SdkSession.h"

#include <algorithm>

namespace keystead::sdk {

namespace {

void Answer(std::vector<std::uint8_t>& reply, std::uint32_t device, std::uint32_t id,
            const std::vector<std::uint8_t>& body)
{
    const auto packet = EncodePacket(device, id, body);
    reply.insert(reply.end(), packet.begin(), packet.end());
}

} // namespace

bool Session::SetLeds(std::uint32_t device, std::size_t first, const std::vector<Colour>& colours)
{
    const std::size_t count = m_host.LedCount();
    // A request for a controller that is not there (unplugged meanwhile) is dropped, as is
    // anything past the last LED; the client is not at fault for either.
    if (device != 0 || first >= count)
        return true;
    const std::size_t n = std::min(colours.size(), count - first);
    if (n == colours.size())
        m_host.SetLeds(first, colours);
    else
        m_host.SetLeds(first, std::vector<Colour>(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(n)));
    return true;
}

bool Session::Handle(const Packet& p, std::vector<std::uint8_t>& reply)
{
    switch (p.id) {
    case PacketId::RequestControllerCount:
        Answer(reply, 0, p.id, EncodeUint32(m_host.LedCount() > 0 ? 1 : 0));
        return true;
    case PacketId::RequestControllerData: {
        // Clients from version 1 on say which version they read; older ones send nothing.
        std::uint32_t version = m_protocol;
        if (p.body.size() >= 4)
            std::copy_n(p.body.data(), 4, reinterpret_cast<std::uint8_t*>(&version));
        version = std::min(version, kServerProtocolVersion);
        if (p.device != 0)
            return true;  // no such controller: the protocol leaves it unanswered
        if (auto controller = m_host.Describe())
            Answer(reply, p.device, p.id, EncodeControllerData(*controller, version));
        return true;
    }
    case PacketId::RequestProtocolVersion: {
        std::uint32_t client = 0;
        if (p.body.size() >= 4)
            std::copy_n(p.body.data(), 4, reinterpret_cast<std::uint8_t*>(&client));
        m_protocol = std::min(client, kServerProtocolVersion);
        Answer(reply, 0, p.id, EncodeUint32(kServerProtocolVersion));
        return true;
    }
    case PacketId::SetClientName:
        m_clientName = DecodeText(p.body).substr(0, kMaxClientName);
        return true;
    case PacketId::RequestProfileList:
        Answer(reply, 0, p.id, EncodeProfileList(m_host.ProfileNames()));
        return true;
    case PacketId::RequestLoadProfile:
        m_host.LoadProfile(DecodeText(p.body));
        return true;
    case PacketId::UpdateLeds: {
        const auto colours = DecodeUpdateLeds(p.body);
        return colours && SetLeds(p.device, 0, *colours);
    }
    case PacketId::UpdateZoneLeds: {
        const auto zone = DecodeUpdateZoneLeds(p.body);
        if (!zone)
            return false;
        // The keyboard is one zone holding every LED.
        return zone->zone != 0 || SetLeds(p.device, 0, zone->colours);
    }
    case PacketId::UpdateSingleLed: {
        const auto led = DecodeUpdateSingleLed(p.body);
        return led && SetLeds(p.device, led->led, {led->colour});
    }
    case PacketId::SetCustomMode:
        if (p.device == 0)
            m_host.SetCustomMode();
        return true;
    case PacketId::UpdateMode:
    case PacketId::SaveMode: {
        const auto update = DecodeUpdateMode(p.body, m_protocol);
        if (!update)
            return false;
        if (p.device == 0)
            m_host.SetMode(update->index, update->mode);
        return true;
    }
    default:
        // Rescans, saved server profiles, zone resizing, plugins and ids of later versions:
        // nothing to do for a keyboard whose settings the program keeps; the protocol lets a
        // server ignore them.
        return true;
    }
}

bool Connection::Receive(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& reply)
{
    m_reader.Feed(data, size);
    for (;;) {
        Packet packet;
        switch (m_reader.Next(packet)) {
        case PacketReader::Status::NeedMore:
            return true;
        case PacketReader::Status::Bad:
            return false;
        case PacketReader::Status::Ready:
            if (!m_session.Handle(packet, reply))
                return false;
            break;
        }
    }
}

} // namespace keystead::sdk
