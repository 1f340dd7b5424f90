#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small TCP server on its own thread: accepts up to a number of clients, hands each one's
// bytes to its own handler and sends back what the handler answers. A client whose answers pile
// up unread (more than kMaxPending bytes) is closed, so a slow client never holds the others.
namespace platform {

class TcpConnectionHandler {
public:
    virtual ~TcpConnectionHandler() = default;
    // Bytes from the client; append the answer to `reply`. False closes the connection.
    virtual bool Receive(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& reply) = 0;
};

class TcpServer {
public:
    using HandlerFactory = std::function<std::unique_ptr<TcpConnectionHandler>()>;
    static constexpr std::size_t kMaxPending = 8u * 1024 * 1024;

    TcpServer() = default;
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on `address` (an IPv4 or IPv6 literal) and `port` (0: any free port) and starts the
    // thread. False with `error` set when the address cannot be used or the port is taken.
    bool Start(const std::string& address, std::uint16_t port, std::size_t maxClients, HandlerFactory factory,
               std::string& error);
    // Closes every connection and the listener; waits for the thread.
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // The port listened on (the one chosen when 0 was asked for).
    std::uint16_t Port() const { return m_port; }
    std::size_t ClientCount() const { return m_clients.load(); }
    // Sends the same bytes to every connected client (any thread).
    void Broadcast(std::vector<std::uint8_t> bytes);
    // Told on the server's thread whenever the number of connected clients changes; set before
    // Start.
    void SetClientCountChanged(std::function<void(std::size_t)> changed) { m_countChanged = std::move(changed); }

private:
    struct Client;
    void Run();
    void Wake();

    int m_listen = -1;
    int m_wake = -1;
    std::uint16_t m_port = 0;
    std::size_t m_maxClients = 0;
    HandlerFactory m_factory;
    std::function<void(std::size_t)> m_countChanged;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_clients{0};
    std::mutex m_broadcastLock;
    std::vector<std::vector<std::uint8_t>> m_broadcasts;
    std::thread m_thread;
};

} // namespace platform
