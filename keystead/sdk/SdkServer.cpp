#include "sdk/SdkServer.h"

namespace keystead::sdk {

namespace {

class ClientConnection : public platform::TcpConnectionHandler {
public:
    explicit ClientConnection(ControllerHost& host) : m_connection(host) {}
    bool Receive(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& reply) override
    {
        return m_connection.Receive(data, size, reply);
    }

private:
    Connection m_connection;
};

} // namespace

SdkServer::SdkServer(control::Commands& commands, DirectColours& direct) : m_bridge(commands, direct)
{
    // Clients learn of a keyboard that came or went as the protocol tells them: a packet without
    // a body, after which they read the controllers again.
    m_bridge.SetListChanged([this] { m_tcp.Broadcast(EncodePacket(0, PacketId::DeviceListUpdated, {})); });
    m_tcp.SetClientCountChanged([this](std::size_t count) {
        if (count == 0)
            m_bridge.ClientsGone();
    });
}

SdkServer::~SdkServer()
{
    Stop();
}

bool SdkServer::Start(const std::string& address, std::uint16_t port, std::string& error)
{
    m_bridge.Refresh();
    return m_tcp.Start(address, port, kMaxClients,
                       [this] { return std::make_unique<ClientConnection>(m_bridge); }, error);
}

void SdkServer::Stop()
{
    m_tcp.Stop();
    m_bridge.ClientsGone();
}

} // namespace keystead::sdk
