/*
 * Tests ReadinessWait over pipes: a wait reports, for each descriptor, whether it can be read, and
 * Stop ends a blocked wait and every later one with false.
 */
#include "platform/process/ReadinessWait.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(m_fds), 0); }
    ~Pipe()
    {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    int ReadEnd() const { return m_fds[0]; }
    // Writes one byte so the read end becomes readable.
    void Put() { EXPECT_EQ(::write(m_fds[1], "x", 1), 1); }

private:
    int m_fds[2] = {-1, -1};
};

TEST(ReadinessWait, ReportsWhichDescriptorCanBeRead)
{
    Pipe quiet, busy;
    busy.Put();
    platform::ReadinessWait wait;
    const int fds[2] = {quiet.ReadEnd(), busy.ReadEnd()};
    std::vector<bool> ready;
    ASSERT_TRUE(wait.Wait(fds, ready));
    EXPECT_EQ(ready, (std::vector<bool>{false, true}));
}

// The owner's thread ends a wait that nothing else would end, and every wait after it.
TEST(ReadinessWait, StopEndsABlockedWaitAndLaterOnes)
{
    Pipe quiet;
    platform::ReadinessWait wait;
    const int fds[1] = {quiet.ReadEnd()};
    bool result = true;
    std::thread waiter([&] {
        std::vector<bool> ready;
        result = wait.Wait(fds, ready);
    });
    // Stop may come before the waiter starts waiting. The result is false either way, since later
    // waits fail too.
    wait.Stop();
    waiter.join();
    EXPECT_FALSE(result);
    std::vector<bool> ready;
    EXPECT_FALSE(wait.Wait(fds, ready));
}

} // namespace
