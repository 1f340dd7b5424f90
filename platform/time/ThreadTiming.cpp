#include "platform/time/ThreadTiming.h"

#include "platform/time/RealtimeKit.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// Low among real-time priorities: above every normal thread, below audio and the kernel's own.
constexpr int kRealTimePriority = 5;
// Where no real-time priority is to be had: well ahead of normal threads, as desktop audio
// asks for its threads.
constexpr int kHighNice = -11;
constexpr unsigned long kTimerSlackNanos = 1000;

} // namespace

PreciseTiming::PreciseTiming()
{
    sched_param old{};
    if (pthread_getschedparam(pthread_self(), &m_oldPolicy, &old) == 0 && m_oldPolicy == SCHED_OTHER) {
        m_oldPriority = old.sched_priority;
        sched_param raised{};
        raised.sched_priority = kRealTimePriority;
        // SCHED_RESET_ON_FORK: a process started from this thread does not inherit the priority.
        m_raised = pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &raised) == 0 ||
                   RealtimeKitMakeRealtime(gettid(), kRealTimePriority);
        if (!m_raised)
            RaiseNice();
    }
    m_oldSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (m_oldSlack >= 0)
        prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
}

// The lowest nice level RLIMIT_NICE allows, else what RealtimeKit grants.
void PreciseTiming::RaiseNice()
{
    errno = 0;
    m_oldNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (errno != 0)
        return;
    rlimit limit{};
    int best = m_oldNice;
    if (getrlimit(RLIMIT_NICE, &limit) == 0)
        best = limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
    best = std::max(best, kHighNice);
    if (best < m_oldNice && setpriority(PRIO_PROCESS, id_t(gettid()), best) == 0)
        m_niceRaised = true;
    else
        m_niceRaised = kHighNice < m_oldNice && RealtimeKitMakeHighPriority(gettid(), kHighNice);
}

PreciseTiming::~PreciseTiming()
{
    if (m_raised) {
        sched_param old{};
        old.sched_priority = m_oldPriority;
        pthread_setschedparam(pthread_self(), m_oldPolicy, &old);
    }
    if (m_niceRaised)
        setpriority(PRIO_PROCESS, id_t(gettid()), m_oldNice);
    if (m_oldSlack >= 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(m_oldSlack), 0, 0, 0);
}

} // namespace platform
