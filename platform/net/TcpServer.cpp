/*
 * Runs a poll loop on one background thread that alone owns every client connection. Start binds
 * and listens, then Run waits on an eventfd, the listener and each client socket. A client's
 * incoming bytes go to its handler, which appends a reply to that client's pending buffer, and
 * Flush writes that buffer without blocking. Broadcast queues bytes under a mutex from any thread
 * and signals the eventfd, and Run copies them into every client's buffer.
 */
#include "platform/net/TcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

// State of one accepted connection, created, used and destroyed only on the Run thread.
struct TcpServer::Client {
    int fd = -1;
    std::unique_ptr<TcpConnectionHandler> handler;
    std::vector<std::uint8_t> pending;
    std::size_t sent = 0;  // bytes of `pending` already written
    // Set during a turn when the peer hung up or failed, the handler refused, or replies piled up;
    // the client is closed and erased only after every client has had its turn.
    bool closing = false;
};

namespace {

bool Parse(const std::string& address, std::uint16_t port, sockaddr_storage& out, socklen_t& size)
{
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        size = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        size = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Writes what it can without waiting; false when the connection is gone.
bool Flush(int fd, std::vector<std::uint8_t>& pending, std::size_t& sent)
{
    // Resumes at `sent`, so a partly written buffer continues where the last call stopped. EINTR
    // retries and EAGAIN stops with data left for a later POLLOUT. Any other error, or a send of
    // zero bytes, reports the connection gone.
    while (sent < pending.size()) {
        const ssize_t n = send(fd, pending.data() + sent, pending.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return false;
    }
    // Only a fully written buffer is emptied; otherwise `sent` keeps the offset while new replies
    // are appended at the end.
    if (sent == pending.size()) {
        pending.clear();
        sent = 0;
    }
    return true;
}

} // namespace

TcpServer::~TcpServer()
{
    Stop();
}

bool TcpServer::Start(const std::string& address, std::uint16_t port, std::size_t maxClients, HandlerFactory factory,
                      std::string& error)
{
    // Starting again first tears down any running server, so one thread and one listener exist at
    // most.
    Stop();
    sockaddr_storage addr;
    socklen_t size = 0;
    if (!Parse(address, port, addr, size)) {
        error = "not an IP address: " + address;
        return false;
    }
    m_listen = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int one = 1;
    // Lets a restart bind the same port while earlier connections still linger in TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), size) != 0 || listen(m_listen, 16) != 0) {
        error = std::strerror(errno);
        close(m_listen);
        m_listen = -1;
        return false;
    }
    sockaddr_storage bound;
    socklen_t boundSize = sizeof bound;
    // Reads the port back from the socket, so a request for port 0 reports the port the kernel
    // chose.
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    m_port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                              : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_maxClients = maxClients;
    m_factory = std::move(factory);
    // Cleared before the thread starts, because a previous Stop left it set.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void TcpServer::Stop()
{
    if (m_thread.joinable()) {
        // The flag is set before the wake, so the woken loop sees it and leaves.
        m_stop = true;
        Wake();
        m_thread.join();
    }
    // Descriptors are closed only after the join, so the loop never polls a closed or reused
    // descriptor.
    if (m_listen >= 0)
        close(m_listen);
    if (m_wake >= 0)
        close(m_wake);
    m_listen = m_wake = -1;
    m_clients = 0;
}

void TcpServer::Wake()
{
    const std::uint64_t one = 1;
    // Adds to the eventfd counter, so several wakes before the loop reads merge into one readable
    // event. A failed write is ignored.
    if (m_wake >= 0)
        (void)!write(m_wake, &one, sizeof one);
}

void TcpServer::Broadcast(std::vector<std::uint8_t> bytes)
{
    {
        std::lock_guard lock(m_broadcastLock);
        m_broadcasts.push_back(std::move(bytes));
    }
    // Woken after the lock is released; the Run thread takes the same lock only to swap the queue
    // out.
    Wake();
}

void TcpServer::Run()
{
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (!m_stop) {
        fds.clear();
        // fds[0] is the eventfd, fds[1] is the listener, or -1 (which poll skips) when full, and
        // client i sits at fds[i + 2]. Clients are erased or added only after the turn loop, so
        // these indices still match when revents are read.
        fds.push_back({m_wake, POLLIN, 0});
        // A full house stops accepting; the next client waits in the backlog until one leaves.
        fds.push_back({clients.size() < m_maxClients ? m_listen : -1, POLLIN, 0});
        for (const Client& c : clients)
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.pending.empty() ? 0 : POLLOUT)), 0});
        // Waits with no timeout. An interrupted poll just starts another round with revents still
        // zero; any other error ends the loop.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        // Reading the eventfd resets its counter. Each queued broadcast is appended to every
        // current client's pending bytes, so a client accepted later never gets earlier
        // broadcasts.
        if (fds[0].revents & POLLIN) {
            std::uint64_t n;
            (void)!read(m_wake, &n, sizeof n);
            std::vector<std::vector<std::uint8_t>> broadcasts;
            {
                std::lock_guard lock(m_broadcastLock);
                broadcasts.swap(m_broadcasts);
            }
            for (Client& c : clients)
                for (const auto& b : broadcasts)
                    c.pending.insert(c.pending.end(), b.begin(), b.end());
        }
        // Every client present at the poll gets its turn before new ones join.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short ev = fds[i + 2].revents;
            if (ev & (POLLERR | POLLNVAL))
                c.closing = true;
            // POLLHUP also leads to a recv, which then returns 0 and marks the client closing.
            if (!c.closing && (ev & (POLLIN | POLLHUP))) {
                // One read a turn, so a client that sends without pause cannot starve the others.
                const ssize_t n = recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n > 0)
                    c.closing = !c.handler->Receive(buffer.data(), static_cast<std::size_t>(n), c.pending);
                else if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK))
                    c.closing = true;
            }
            // Flushes right after the handler answers as well, not only on POLLOUT. The client is
            // closed when more than kMaxPending (8 MiB) bytes are still unsent after the flush.
            if (!c.closing && !c.pending.empty())
                c.closing = !Flush(c.fd, c.pending, c.sent) || c.pending.size() - c.sent > kMaxPending;
        }
        // Walks backwards, so an erase does not shift the indices still to be visited.
        for (std::size_t i = clients.size(); i-- > 0;) {
            if (!clients[i].closing)
                continue;
            close(clients[i].fd);
            clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (fds[1].revents & POLLIN) {
            // Accepts one connection a round; others waiting stay in the backlog until the next
            // poll.
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                const int one = 1;
                // Disables Nagle's algorithm, so small replies go out at once.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                Client c;
                c.fd = fd;
                c.handler = m_factory();
                clients.push_back(std::move(c));
            }
        }
        // exchange returns the count published last round, so the callback runs on this thread
        // only when the count actually changed.
        if (m_clients.exchange(clients.size()) != clients.size() && m_countChanged)
            m_countChanged(clients.size());
    }
    for (Client& c : clients)
        close(c.fd);
    // Reset without calling the count callback.
    m_clients = 0;
}

} // namespace platform
