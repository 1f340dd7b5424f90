#pragma once
#include "lumo/Types.h"
#include "platform/process/ReadinessWait.h"

#include <thread>

namespace platform {
class ChannelMessageQueue;
class TerminationSignals;
} // namespace platform

// Carries what reaches the process from outside into the main window's message queue: the
// messages of the instance channel as they are, and every termination signal as the exit
// request, so both end in the window's one exit routine.
namespace keystead::shell {

class ProcessEvents {
public:
    ProcessEvents(platform::ChannelMessageQueue& messages, platform::TerminationSignals& signals, Lumo::HWND window);
    ~ProcessEvents(); // stops the thread
    ProcessEvents(const ProcessEvents&) = delete;
    ProcessEvents& operator=(const ProcessEvents&) = delete;

private:
    void Run();

    platform::ChannelMessageQueue& m_messages;
    platform::TerminationSignals& m_signals;
    Lumo::HWND m_window;
    platform::ReadinessWait m_wait;
    std::thread m_thread; // last: it runs on everything above
};

} // namespace keystead::shell
