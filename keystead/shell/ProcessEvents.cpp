/*
 * Runs one thread that waits on two descriptors: termination signals and the instance channel's
 * queue. Each wake turns what arrived into messages posted to the main window, so they are handled
 * on the UI thread. The constructor starts the thread and the destructor stops and joins it. The
 * ReadinessWait ends the loop.
 */
#include "shell/ProcessEvents.h"

#include "lumo/MessageLoop.h"
#include "platform/instance/ChannelMessageQueue.h"
#include "platform/process/TerminationSignals.h"
#include "shell/InstanceMessages.h"

namespace keystead::shell {

ProcessEvents::ProcessEvents(platform::ChannelMessageQueue& messages, platform::TerminationSignals& signals,
    Lumo::HWND window)
    : m_messages(messages), m_signals(signals), m_window(window)
{
    // The thread starts in the body, after every member it uses has been initialized.
    m_thread = std::thread([this] { Run(); });
}

ProcessEvents::~ProcessEvents()
{
    // Stop makes Wait return false, so Run leaves its loop; only then can the join finish.
    m_wait.Stop();
    if (m_thread.joinable())
        m_thread.join();
}

void ProcessEvents::Run()
{
    // The order fixes the meaning of `ready`: index 0 is the signal descriptor and index 1 is the
    // message queue.
    const int fds[2] = {m_signals.Fd(), m_messages.WaitFd()};
    std::vector<bool> ready;
    while (m_wait.Wait(fds, ready)) {
        // A signal becomes the exit request, carrying kExitCode in LPARAM, so it ends in the same
        // exit routine as a user's exit.
        if (ready[0] && m_signals.Take())
            Lumo::PostMessageW(m_window, InstanceMessages::kExitRequest, 0, InstanceMessages::kExitCode);
        // Drains the whole queue on each wake, because several messages may be behind a single
        // readiness.
        while (const auto message = m_messages.TryPop())
            Lumo::PostMessageW(m_window, message->message, Lumo::WPARAM(message->wParam), Lumo::LPARAM(message->lParam));
    }
}

} // namespace keystead::shell
