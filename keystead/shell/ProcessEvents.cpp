#include "shell/ProcessEvents.h"

#include "lumo/MessageLoop.h"
#include "platform/instance/ChannelMessageQueue.h"
#include "platform/process/TerminationSignals.h"
#include "shell/InstanceMessages.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace keystead::shell {

ProcessEvents::ProcessEvents(platform::ChannelMessageQueue& messages, platform::TerminationSignals& signals,
    Lumo::HWND window)
    : messages_(messages), signals_(signals), window_(window), stopFd_(::eventfd(0, EFD_CLOEXEC))
{
    thread_ = std::thread([this] { Run(); });
}

ProcessEvents::~ProcessEvents()
{
    const std::uint64_t one = 1;
    if (stopFd_ >= 0 && ::write(stopFd_, &one, sizeof one) != sizeof one) {
        ::close(stopFd_); // the poll then reports the closed descriptor and ends
        stopFd_ = -1;
    }
    if (thread_.joinable())
        thread_.join();
    if (stopFd_ >= 0)
        ::close(stopFd_);
}

void ProcessEvents::Run()
{
    for (;;) {
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {signals_.Fd(), POLLIN, 0}, {messages_.WaitFd(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        if (fds[1].revents && signals_.Take())
            Lumo::PostMessageW(window_, InstanceMessages::kExitRequest, 0, InstanceMessages::kExitCode);
        while (const auto message = messages_.TryPop())
            Lumo::PostMessageW(window_, message->message, Lumo::WPARAM(message->wParam), Lumo::LPARAM(message->lParam));
    }
}

} // namespace keystead::shell
