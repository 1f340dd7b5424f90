#include "platform/instance/ChannelMessageQueue.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceGuard.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

using platform::ChannelMessage;

namespace {
class InstanceChannelTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::InstanceChannelListener> Listen()
    {
        return platform::InstanceChannelListener::Start(m_path, [this](const ChannelMessage& m) { m_queue.Push(m); });
    }
    // Everything that arrives within a generous deadline, up to `count` records.
    std::vector<ChannelMessage> Receive(size_t count)
    {
        std::vector<ChannelMessage> got;
        while (got.size() < count) {
            const auto m = m_queue.WaitPop(5000);
            if (!m)
                break;
            got.push_back(*m);
        }
        return got;
    }
    // A raw connection, for peers that do not speak the protocol.
    int Connect() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        m_path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    testenv::FreshUser m_user;
    std::string m_path = platform::InstanceGuard::ChannelPathFor("Channel Board");
    platform::ChannelMessageQueue m_queue;
};
} // namespace

TEST(ChannelRecord, EncodesEveryFieldLosslessly)
{
    const ChannelMessage cases[] = {
        {0, 0, 0},
        {0x0400 + 667, 0, 610},
        {0xFFFFFFFFu, ~0ull, LLONG_MIN},
        {1, 0x0123456789ABCDEFull, -1},
    };
    for (const auto& message : cases) {
        unsigned char record[platform::kChannelRecordSize];
        platform::EncodeChannelMessage(message, record);
        ChannelMessage back;
        ASSERT_TRUE(platform::DecodeChannelMessage(record, back));
        EXPECT_EQ(back, message);
    }
    unsigned char garbage[platform::kChannelRecordSize] = {'n', 'o', 'p', 'e'};
    ChannelMessage ignored;
    EXPECT_FALSE(platform::DecodeChannelMessage(garbage, ignored));
}

TEST_F(InstanceChannelTest, MessagesArriveInTheOrderSent)
{
    auto listener = Listen();
    ASSERT_TRUE(listener);
    EXPECT_EQ(std::filesystem::status(m_path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::vector<ChannelMessage> sent;
    for (int connection = 0; connection < 4; ++connection) {
        std::vector<ChannelMessage> batch;
        for (int i = 0; i < 1 + connection * 20; ++i)
            batch.push_back({static_cast<std::uint32_t>(0x400 + connection), static_cast<std::uint64_t>(i), -i});
        ASSERT_TRUE(platform::SendToInstance(m_path, batch));
        sent.insert(sent.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(Receive(sent.size()), sent);
}

TEST_F(InstanceChannelTest, BadPeersAreDroppedAndTheListenerGoesOn)
{
    auto listener = Listen();
    ASSERT_TRUE(listener);
    {
        const int fd = Connect();
        ASSERT_EQ(::write(fd, "not a record at all, just text", 30), 30);
        ::close(fd);
    }
    {
        const int fd = Connect(); // half a record, then gone
        unsigned char record[platform::kChannelRecordSize];
        platform::EncodeChannelMessage({7, 7, 7}, record);
        ASSERT_EQ(::write(fd, record, 10), 10);
        ::close(fd);
    }
    // Connections are served in order: anything from the bad peers would come first.
    ASSERT_TRUE(platform::SendToInstance(m_path, std::vector<ChannelMessage>{{1, 2, 3}}));
    EXPECT_EQ(Receive(1), (std::vector<ChannelMessage>{{1, 2, 3}}));
}

// A process out of descriptors cannot take a connection, which then stays queued: the listener
// must not spin on it (a core burnt, and the window's clicks and exit request stuck behind it),
// and must take it once a descriptor is free again.
TEST_F(InstanceChannelTest, OutOfDescriptorsTheListenerWaitsAndTakesTheConnectionLater)
{
    auto listener = Listen();
    ASSERT_TRUE(listener);
    // The socket exists before the descriptors run out; it connects after, when the listener
    // cannot take it.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    // Every descriptor taken, under a lowered limit (filling a million would take long); given
    // back however the test ends.
    struct Exhaustion {
        rlimit saved{};
        std::vector<int> fds;
        ~Exhaustion()
        {
            for (const int fd : fds)
                ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &saved);
        }
    } exhaustion;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &exhaustion.saved), 0);
    rlimit lowered = exhaustion.saved;
    lowered.rlim_cur = std::min<rlim_t>(lowered.rlim_cur, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int fd; (fd = ::dup(client)) >= 0;)
        exhaustion.fds.push_back(fd);
    const int exhausted = errno;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    m_path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    unsigned char record[platform::kChannelRecordSize];
    platform::EncodeChannelMessage({9, 8, 7}, record);
    ASSERT_EQ(::write(client, record, sizeof record), ssize_t(sizeof record)); // queued, not taken
    // The CPU this process uses over a second while nothing but the listener runs: a spinning
    // listener takes most of a core, a waiting one next to nothing.
    const auto cpuSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double used = cpuSeconds() - before;
    for (const int fd : exhaustion.fds)
        ::close(fd);
    exhaustion.fds.clear();
    EXPECT_EQ(exhausted, EMFILE);
    // Ten tries a second cost next to nothing; a spinning listener, even when the machine is busy
    // and lets it run only part of the time, costs far more.
    EXPECT_LT(used, 0.03) << "the listener spins while it cannot take a connection";
    EXPECT_EQ(Receive(1), (std::vector<ChannelMessage>{{9, 8, 7}}));
    ::close(client);
}

TEST_F(InstanceChannelTest, StaleSocketIsReplacedAndRemovedAtTheEnd)
{
    EXPECT_FALSE(platform::SendToInstance(m_path, std::vector<ChannelMessage>{{1, 0, 0}})) << "nobody listens";
    {
        auto crashed = Listen();
        ASSERT_TRUE(crashed);
    }
    ASSERT_TRUE(testenv::WriteFile(m_path, "left over")); // a crashed instance's debris
    auto listener = Listen();
    ASSERT_TRUE(listener);
    ASSERT_TRUE(platform::SendToInstance(m_path, std::vector<ChannelMessage>{{5, 6, 7}}));
    EXPECT_EQ(Receive(1), (std::vector<ChannelMessage>{{5, 6, 7}}));
    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_path)));
}

TEST(InstanceGuard, OneOwnerPerNameAndProgramsItStartsDoNotInheritTheLock)
{
    testenv::FreshUser user;
    pid_t child = -1;
    {
        platform::InstanceGuard first("Guard Board");
        ASSERT_EQ(first.GetState(), platform::InstanceGuard::State::Owner);
        EXPECT_EQ(first.LockPath(), user.RuntimeDir() + "/Guard Board.lock");
        EXPECT_EQ(platform::InstanceGuard("Guard Board").GetState(), platform::InstanceGuard::State::OtherRunning);
        EXPECT_EQ(platform::InstanceGuard("Other Board").GetState(), platform::InstanceGuard::State::Owner);

        char sleepPath[] = "/bin/sleep";
        char seconds[] = "30";
        char* argv[] = {sleepPath, seconds, nullptr};
        ASSERT_EQ(::posix_spawn(&child, sleepPath, nullptr, nullptr, argv, environ), 0);
    }
    EXPECT_EQ(platform::InstanceGuard("Guard Board").GetState(), platform::InstanceGuard::State::Owner)
        << "the started program must not keep the lock";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(InstanceGuard, LongNamesAndOddNamesStayInTheFolder)
{
    testenv::FreshUser user;
    for (const std::string& name : {std::string(300, 'n'), std::string("../../up"), std::string("")}) {
        const std::string path = platform::InstanceGuard::ChannelPathFor(name);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(std::filesystem::path(path).parent_path(), user.RuntimeDir());
        EXPECT_LT(path.size(), sizeof(sockaddr_un::sun_path));
        platform::ChannelMessageQueue queue;
        auto listener = platform::InstanceChannelListener::Start(path, [&](const ChannelMessage& m) { queue.Push(m); });
        ASSERT_TRUE(listener);
        ASSERT_TRUE(platform::SendToInstance(path, std::vector<ChannelMessage>{{9, 9, 9}}));
        EXPECT_TRUE(queue.WaitPop(5000));
    }
}
