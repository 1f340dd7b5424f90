#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/SdkProtocol.h"

// One client's conversation with the lighting SDK server: what it asked for, what it is told,
// and what reaches the keyboard. Runs on the server's thread; the host hands every change on to
// the program's own queues and never waits for the keyboard.
namespace keystead::sdk {

// The program's side: the connected keyboard as the protocol's one controller.
class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // The keyboard as a controller; nothing while no keyboard is connected.
    virtual std::optional<Controller> Describe() = 0;
    // How many LEDs the controller has now (0 while none is connected).
    virtual std::size_t LedCount() = 0;
    // Direct colours for LEDs first .. first + colours.size() - 1 (inside LedCount()).
    virtual void SetLeds(std::size_t first, const std::vector<Colour>& colours) = 0;
    // The client takes the LEDs one by one (the direct mode).
    virtual void SetCustomMode() = 0;
    // Mode `index` of Describe() with the client's settings.
    virtual void SetMode(std::size_t index, const Mode& settings) = 0;
    virtual std::vector<std::string> ProfileNames() = 0;
    virtual void LoadProfile(const std::string& name) = 0;
};

class Session {
public:
    static constexpr std::size_t kMaxClientName = 256;

    explicit Session(ControllerHost& host) : m_host(host) {}

    // Handles one packet and appends its answer, if it has one, to `reply`. False when the packet
    // is malformed: the connection is then closed.
    bool Handle(const Packet& packet, std::vector<std::uint8_t>& reply);

    std::uint32_t Protocol() const { return m_protocol; }
    const std::string& ClientName() const { return m_clientName; }

private:
    bool SetLeds(std::uint32_t device, std::size_t first, const std::vector<Colour>& colours);

    ControllerHost& m_host;
    // Clients that never ask speak version 0.
    std::uint32_t m_protocol = 0;
    std::string m_clientName;
};

// Reads a client's byte stream and answers each packet in it.
class Connection {
public:
    explicit Connection(ControllerHost& host) : m_session(host) {}
    // False when the stream is unusable or a packet malformed.
    bool Receive(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& reply);
    const Session& State() const { return m_session; }

private:
    PacketReader m_reader;
    Session m_session;
};

} // namespace keystead::sdk
