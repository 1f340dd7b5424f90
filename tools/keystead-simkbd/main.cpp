// Sends one command to the simulated keyboard of a Keystead started with
// KEYSTEAD_DEVICE=simulated, and prints its reply. Key presses go to the simulated filter,
// everything else to the keyboard.
#include <cstdio>
#include <string>

#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedKeyboardControl.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: keystead-simkbd plug <mode> | unplug [<mode>] | unplug-after <reports> |\n"
                   "       fail-writes <n> | fail-features <n> | fail-gets <n> | firmware <hex> | state |\n"
                   "       press <usage> | release <usage> | release-all\n",
            stderr);
        return 2;
    }
    std::string command = argv[1];
    const bool key = command == "press" || command == "release" || command == "release-all";
    for (int i = 2; i < argc; ++i)
        command += std::string(" ") + argv[i];
    const std::string socket = key ? platform::SimulatedFilterControlPath() : platform::SimulatorControlPath();
    std::string reply;
    if (!platform::SendSimulatorCommand(socket, command, reply)) {
        std::fputs(key ? "no simulated filter answers\n" : "no simulated keyboard answers\n", stderr);
        return 1;
    }
    std::fputs(reply.c_str(), stdout);
    return reply.rfind("error", 0) == 0 ? 2 : 0;
}
