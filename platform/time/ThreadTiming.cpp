#include "platform/time/ThreadTiming.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace platform {
namespace {

// Low among real-time priorities: above every normal thread, below audio and the kernel's own.
constexpr int kRealTimePriority = 5;
constexpr unsigned long kTimerSlackNanos = 1000;

} // namespace

PreciseTiming::PreciseTiming()
{
    sched_param old{};
    if (pthread_getschedparam(pthread_self(), &m_oldPolicy, &old) == 0) {
        m_oldPriority = old.sched_priority;
        sched_param raised{};
        raised.sched_priority = kRealTimePriority;
        // SCHED_RESET_ON_FORK: a process started from this thread does not inherit the priority.
        m_raised = m_oldPolicy == SCHED_OTHER &&
                  pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &raised) == 0;
    }
    m_oldSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (m_oldSlack >= 0)
        prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
}

PreciseTiming::~PreciseTiming()
{
    if (m_raised) {
        sched_param old{};
        old.sched_priority = m_oldPriority;
        pthread_setschedparam(pthread_self(), m_oldPolicy, &old);
    }
    if (m_oldSlack >= 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(m_oldSlack), 0, 0, 0);
}

} // namespace platform
