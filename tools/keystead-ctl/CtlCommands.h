#pragma once
#include <string>
#include <vector>

namespace platform {
class BusClient;
}

// keystead-ctl's commands: each is a few words, its arguments and options, one bus call or a
// few, and what it prints.
namespace keystead::ctl {

namespace Exit {
constexpr int Done = 0;
constexpr int Refused = 1;     // the program refused, with its message
constexpr int BadCommandLine = 2;
constexpr int NotRunning = 3;
} // namespace Exit

// Runs the command line (without the program name); prints to standard output and error.
int Run(const std::vector<std::string>& args, platform::BusClient& client);

} // namespace keystead::ctl
