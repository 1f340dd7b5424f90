#include <gtest/gtest.h>

#include <grp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/time/ThreadTiming.h"

namespace {

constexpr int kNoLimitRaise = 101;

// Runs `body` in a child process, as nobody when `ordinary`, with RLIMIT_RTPRIO 0 and
// RLIMIT_NICE `niceLimit`, and no system bus to reach; the child's exit code is its answer.
int InChild(bool ordinary, rlim_t niceLimit, int (*body)())
{
    const pid_t child = fork();
    if (child == 0) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
        const rlimit noRealtime{0, 0};
        const rlimit nice{niceLimit, niceLimit};
        if (ordinary && setrlimit(RLIMIT_RTPRIO, &noRealtime) != 0)
            _exit(100);
        if (ordinary && setrlimit(RLIMIT_NICE, &nice) != 0)
            _exit(kNoLimitRaise);
        if (ordinary && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(102);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int Policy()
{
    int policy = -1;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy & ~SCHED_RESET_ON_FORK;
}

} // namespace

// Where the system gives real-time priority (root) the thread takes it; an ordinary user
// without it and without RealtimeKit takes the best nice level its limit allows. Either way
// the timer slack is fine, and everything is as before once the object goes.
TEST(PreciseTiming, TakesRealtimeOrTheBestNiceLevelAndGivesItBack)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to compare with an ordinary user";
    EXPECT_EQ(InChild(false, 0, [] {
        {
            const platform::PreciseTiming timing;
            if (!timing.Realtime() || Policy() != SCHED_FIFO || prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0) > 1000)
                return 1;
        }
        return Policy() == SCHED_OTHER ? 0 : 2;
    }), 0);
    // Without any allowance the thread keeps its place.
    EXPECT_EQ(InChild(true, 0, [] {
        const platform::PreciseTiming timing;
        return !timing.Realtime() && !timing.NiceRaised() && getpriority(PRIO_PROCESS, id_t(gettid())) == 0 ? 0 : 1;
    }), 0);
    // RLIMIT_NICE 30 allows nice -10 (20 - 30): the best within reach.
    const int withNiceLimit = InChild(true, 30, [] {
        {
            const platform::PreciseTiming timing;
            if (timing.Realtime() || !timing.NiceRaised() || Policy() != SCHED_OTHER)
                return 1;
            if (getpriority(PRIO_PROCESS, id_t(gettid())) != -10 || prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0) > 1000)
                return 2;
        }
        return getpriority(PRIO_PROCESS, id_t(gettid())) == 0 ? 0 : 3;
    });
    if (withNiceLimit == kNoLimitRaise)
        GTEST_SKIP() << "root here cannot raise RLIMIT_NICE (no CAP_SYS_RESOURCE)";
    EXPECT_EQ(withNiceLimit, 0);
}
