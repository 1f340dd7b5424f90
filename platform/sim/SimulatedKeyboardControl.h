#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sim/SimulatedKeyboard.h"

// Plugging, unplugging and faults of a running program's simulated keyboard, on demand: text
// commands over a Unix socket (tools/keystead-simkbd sends them). One command per connection,
// one reply.
namespace platform {

// Runs commands against a keyboard and returns the replies:
//   plug <mode> | unplug [<mode>] | unplug-after <reports> | fail-writes <n> |
//   fail-features <n> | fail-gets <n> | firmware <hex> | state
// It takes over the keyboard's fault hook to count down the failures asked for.
class SimulatorCommands {
public:
    explicit SimulatorCommands(std::shared_ptr<SimulatedKeyboard> keyboard);
    std::string Run(std::string_view command);

private:
    struct FaultCounters {
        std::atomic<int> writes{0};
        std::atomic<int> features{0};
        std::atomic<int> gets{0};
    };
    std::shared_ptr<SimulatedKeyboard> m_keyboard;
    std::shared_ptr<FaultCounters> m_counters;
};

// $KEYSTEAD_DEVICE_CONTROL, else $XDG_RUNTIME_DIR/keystead-keyboard.sock, else
// /tmp/keystead-keyboard-<uid>.sock.
std::string SimulatorControlPath();

// Serves text commands on a Unix socket, one per connection, each answered with one reply.
class SimulatedKeyboardControl {
public:
    using CommandRunner = std::function<std::string(std::string_view command)>;
    // The keyboard's commands (SimulatorCommands).
    explicit SimulatedKeyboardControl(std::shared_ptr<SimulatedKeyboard> keyboard);
    explicit SimulatedKeyboardControl(CommandRunner run);
    ~SimulatedKeyboardControl();
    SimulatedKeyboardControl(const SimulatedKeyboardControl&) = delete;
    SimulatedKeyboardControl& operator=(const SimulatedKeyboardControl&) = delete;

    bool Start(const std::string& socketPath);
    void Stop();

private:
    void Serve();

    CommandRunner m_run;
    std::string m_path;
    int m_listenFd = -1;
    int m_stopFd = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// Sends one command to a running program's simulated keyboard; false when none answers.
bool SendSimulatorCommand(const std::string& socketPath, std::string_view command, std::string& reply);

} // namespace platform
