#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/TcpServer.h"
#include "sdk/SdkBridge.h"

// The lighting SDK server of the running program: off until the user turns it on; then it
// listens on the loopback address (port 6742 unless the user chose another) and serves the
// connected keyboard to every client. The protocol has no authentication, so another address
// is used only when the user names one.
namespace keystead::sdk {

inline constexpr std::uint16_t kDefaultPort = 6742;
inline constexpr const char* kDefaultAddress = "127.0.0.1";
inline constexpr std::size_t kMaxClients = 16;

class SdkServer {
public:
    SdkServer(control::Commands& commands, DirectColours& direct);
    ~SdkServer();

    // False with `error` set when the address cannot be listened on (the port is taken).
    bool Start(const std::string& address, std::uint16_t port, std::string& error);
    void Stop();
    bool Running() const { return m_tcp.Running(); }
    std::uint16_t Port() const { return m_tcp.Port(); }
    std::size_t ClientCount() const { return m_tcp.ClientCount(); }
    // The program's change events reach the clients through this.
    control::Events& Events() { return m_bridge; }

private:
    SdkBridge m_bridge;
    platform::TcpServer m_tcp;
};

} // namespace keystead::sdk
