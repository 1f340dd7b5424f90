#pragma once
// Keys of the simulated keyboard pressed from outside the running program, as keystead-simkbd
// presses them, and waiting on what the program does with them.
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedKeyboardControl.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace programrig {

using namespace std::chrono_literals;

// Waits until `done` holds, asking again every 20 ms.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds within = 60s)
{
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Presses and releases a key on the simulated filter: true when the program held it back.
inline bool KeyHeld(int usage)
{
    std::string reply, ignored;
    const std::string path = platform::SimulatedFilterControlPath();
    const bool sent = platform::SendSimulatorCommand(path, "press " + std::to_string(usage), reply);
    platform::SendSimulatorCommand(path, "release " + std::to_string(usage), ignored);
    return sent && reply == "held\n";
}

} // namespace programrig
