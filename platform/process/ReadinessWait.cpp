/*
 * Waits in poll on a private eventfd together with the caller's descriptors, so that another
 * thread can end a Wait by writing to the eventfd. Stop and the destructor both claim the
 * descriptor through an atomic exchange, so only one of them closes it.
 */
#include "platform/process/ReadinessWait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

ReadinessWait::ReadinessWait() : m_stopFd(::eventfd(0, EFD_CLOEXEC)) {}

ReadinessWait::~ReadinessWait()
{
    if (const int fd = m_stopFd.exchange(-1); fd >= 0)
        ::close(fd);
}

void ReadinessWait::Stop()
{
    const std::uint64_t one = 1;
    const int fd = m_stopFd;
    if (fd >= 0 && ::write(fd, &one, sizeof one) != sizeof one) {
        // The wait then sees the closed descriptor and ends all the same.
        if (m_stopFd.exchange(-1) >= 0)
            ::close(fd);
    }
}

bool ReadinessWait::Wait(std::span<const int> fds, std::vector<bool>& ready)
{
    std::vector<pollfd> polled;
    polled.push_back({m_stopFd, POLLIN, 0});
    for (const int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    for (;;) {
        // Ends at once when the descriptor was already -1, because eventfd creation failed or Stop
        // closed it.
        if (polled[0].fd < 0)
            return false;
        if (::poll(polled.data(), polled.size(), -1) >= 0)
            break;
        if (errno != EINTR)
            return false;
    }
    // Any event on the eventfd counts as stopped. Its counter is never read, so every later Wait
    // also ends.
    if (polled[0].revents)
        return false;
    ready.assign(fds.size(), false);
    for (size_t i = 0; i < fds.size(); ++i)
        ready[i] = polled[i + 1].revents != 0;
    return true;
}

} // namespace platform
