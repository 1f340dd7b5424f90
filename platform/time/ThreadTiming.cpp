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
    if (pthread_getschedparam(pthread_self(), &oldPolicy_, &old) == 0) {
        oldPriority_ = old.sched_priority;
        sched_param raised{};
        raised.sched_priority = kRealTimePriority;
        // SCHED_RESET_ON_FORK: a process started from this thread does not inherit the priority.
        raised_ = oldPolicy_ == SCHED_OTHER &&
                  pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &raised) == 0;
    }
    oldSlack_ = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (oldSlack_ >= 0)
        prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
}

PreciseTiming::~PreciseTiming()
{
    if (raised_) {
        sched_param old{};
        old.sched_priority = oldPriority_;
        pthread_setschedparam(pthread_self(), oldPolicy_, &old);
    }
    if (oldSlack_ >= 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlack_), 0, 0, 0);
}

} // namespace platform
