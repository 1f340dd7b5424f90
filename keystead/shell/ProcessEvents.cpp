#include "shell/ProcessEvents.h"

#include "lumo/MessageLoop.h"
#include "platform/instance/ChannelMessageQueue.h"
#include "platform/process/TerminationSignals.h"
#include "shell/InstanceMessages.h"

namespace keystead::shell {

ProcessEvents::ProcessEvents(platform::ChannelMessageQueue& messages, platform::TerminationSignals& signals,
    Lumo::HWND window)
    : messages_(messages), signals_(signals), window_(window)
{
    thread_ = std::thread([this] { Run(); });
}

ProcessEvents::~ProcessEvents()
{
    wait_.Stop();
    if (thread_.joinable())
        thread_.join();
}

void ProcessEvents::Run()
{
    const int fds[2] = {signals_.Fd(), messages_.WaitFd()};
    std::vector<bool> ready;
    while (wait_.Wait(fds, ready)) {
        if (ready[0] && signals_.Take())
            Lumo::PostMessageW(window_, InstanceMessages::kExitRequest, 0, InstanceMessages::kExitCode);
        while (const auto message = messages_.TryPop())
            Lumo::PostMessageW(window_, message->message, Lumo::WPARAM(message->wParam), Lumo::LPARAM(message->lParam));
    }
}

} // namespace keystead::shell
