/*
 * Blocks the termination signals on the constructing thread and opens a nonblocking signalfd for
 * them. The destructor closes that descriptor and restores the saved mask.
 */
#include "platform/process/TerminationSignals.h"

#include <csignal>
#include <initializer_list>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

TerminationSignals::TerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&signals, sig);
    if (::pthread_sigmask(SIG_BLOCK, &signals, &m_oldMask) != 0)
        return;
    m_restoreMask = true;
    // If signalfd fails, the signals stay blocked with m_fd at -1 until the destructor restores
    // the mask.
    m_fd = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

TerminationSignals::~TerminationSignals()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_restoreMask)
        ::pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

bool TerminationSignals::Take()
{
    signalfd_siginfo info;
    // The descriptor is nonblocking, so with nothing pending the read fails and Take returns false
    // instead of waiting.
    return m_fd >= 0 && ::read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

} // namespace platform
