#pragma once
// Keys of the simulated keyboard pressed from outside the running program, as keystead-simkbd
// presses them, and waiting on what the program does with them.
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedKeyboardControl.h"
#include "support/ProgramRig.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace programrig {

using namespace std::chrono_literals;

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
