/*
 * Runs a real TcpServer on loopback, capped at 16 clients, whose factory gives each accepted
 * connection a Handler wrapping an SDK Connection over a shared Board, and drives it through raw
 * client sockets. The tests check that a seventeenth client is served once a slot frees, that a
 * malformed stream closes only its own connection, and that a client which never reads its answers
 * is closed while another client keeps getting answers.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/TcpServer.h"
#include "sdk/SdkSession.h"

using namespace keystead::sdk;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A hundred named LEDs make each controller-data answer several kilobytes; every other request is
// accepted and does nothing.
struct Board : ControllerHost {
    std::optional<Controller> Describe() override
    {
        Controller c;
        c.name = "Board";
        for (int i = 0; i < 100; ++i)
            c.leds.push_back({"Key: " + std::to_string(i), std::uint32_t(i)});
        c.colours.assign(100, 0);
        return c;
    }
    std::size_t LedCount() override { return 100; }
    void SetLeds(std::size_t, const std::vector<Colour>&) override {}
    void SetCustomMode() override {}
    void SetMode(std::size_t, const Mode&) override {}
    std::vector<std::string> ProfileNames() override { return {}; }
    void LoadProfile(const std::string&) override {}
};

struct Handler : platform::TcpConnectionHandler {
    explicit Handler(ControllerHost& host) : connection(host) {}
    // Passes the Connection's verdict through; the malformed-packet test expects the server to
    // close the socket when it is false.
    bool Receive(const std::uint8_t* d, std::size_t n, std::vector<std::uint8_t>& reply) override
    {
        return connection.Receive(d, n, reply);
    }
    Connection connection;
};

struct Socket {
    int fd = -1;
    explicit Socket(std::uint16_t port, int receiveBuffer = 0)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // Only a positive size is set; 0 keeps the system default receive buffer.
        if (receiveBuffer > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~Socket() { close(fd); }
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
    void Send(const Bytes& b) { ASSERT_EQ(send(fd, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
    // The next packet, or nothing when the server closed the connection (or said nothing in 30 s).
    std::optional<Packet> Read()
    {
        // A fresh reader per call: any bytes received after the returned packet are not kept for
        // the next call, so each call expects one answer.
        PacketReader reader;
        std::uint8_t buf[4096];
        for (;;) {
            Packet p;
            if (reader.Next(p) == PacketReader::Status::Ready)
                return p;
            pollfd pfd{fd, POLLIN, 0};
            // Gives up after 30 s without data, and recv returning 0 or an error means the server
            // closed.
            if (poll(&pfd, 1, 30000) <= 0)
                return std::nullopt;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return std::nullopt;
            reader.Feed(buf, std::size_t(n));
        }
    }
    // True once the server has closed this connection (reads until end of stream).
    bool ClosedByServer()
    {
        // Reads and discards until end of stream; a 30 s silence counts as still open.
        std::uint8_t buf[65536];
        for (;;) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, 30000) <= 0)
                return false;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return true;
        }
    }
};

class SdkServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // Port 0 lets the system pick a free port, read back through server.Port(); 16 is the
        // client cap, and every Handler shares the fixture's board.
        ASSERT_TRUE(server.Start("127.0.0.1", 0, 16, [this] { return std::make_unique<Handler>(board); }, error))
            << error;
    }
    Board board;
    platform::TcpServer server;
};

Bytes CountRequest()
{
    return EncodePacket(0, PacketId::RequestControllerCount, {});
}

} // namespace

TEST_F(SdkServerTest, SixteenClientsAreServedAndTheSeventeenthWhenOneLeaves)
{
    std::vector<std::unique_ptr<Socket>> clients;
    // Each client waits for its answer before the next connects, so all 16 are being served before
    // the seventeenth arrives.
    for (int i = 0; i < 16; ++i) {
        clients.push_back(std::make_unique<Socket>(server.Port()));
        clients.back()->Send(CountRequest());
        ASSERT_TRUE(clients.back()->Read()) << i;
    }
    // The seventeenth connects, but its request waits while the count stays at 16.
    Socket waiting(server.Port());
    waiting.Send(CountRequest());
    EXPECT_EQ(server.ClientCount(), 16u);
    // Destroying the last socket closes it and frees a slot, after which the waiting request gets
    // answered.
    clients.pop_back();
    const auto answer = waiting.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, PacketId::RequestControllerCount);
}

TEST_F(SdkServerTest, AMalformedPacketClosesThatClientOnly)
{
    Socket good(server.Port());
    Socket bad(server.Port());
    // Twenty 'x' bytes carry no magic, so the header is bad at once.
    bad.Send(Bytes(20, 'x'));
    EXPECT_TRUE(bad.ClosedByServer());
    good.Send(CountRequest());
    EXPECT_TRUE(good.Read());
}

TEST_F(SdkServerTest, AClientThatNeverReadsIsClosedWithoutHoldingTheOthers)
{
    // A small receive buffer fills soon, so unread answers back up at the server.
    Socket slow(server.Port(), 4096);  // small, so the answers pile up at the server soon
    Socket quick(server.Port());
    // Each request asks for a few kilobytes it never reads.
    Bytes burst;
    // Each request asks for the controller data in the version 4 layout.
    const Bytes one = EncodePacket(0, PacketId::RequestControllerData, EncodeUint32(4));
    for (int i = 0; i < 512; ++i)
        burst.insert(burst.end(), one.begin(), one.end());
    bool closed = false;
    for (int round = 0; round < 400 && !closed; ++round) {
        // With MSG_DONTWAIT a full buffer gives EAGAIN; any other failure means the server closed
        // this connection. Meanwhile the quick client must be answered in every round.
        closed = send(slow.fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN;
        quick.Send(CountRequest());
        ASSERT_TRUE(quick.Read()) << round;
    }
    // Either the sends saw the close, or the rest of the stream ends in a close.
    EXPECT_TRUE(closed || slow.ClosedByServer());
}
