#pragma once
#include <string>
#include <vector>

namespace platform {

// Runs a program in this process's session (a password prompt it shows stays tied to this
// desktop session) and waits without limit for it to end. A name without '/' is searched along
// PATH. False when the program cannot be started; its exit code is not examined.
bool RunAndWait(const std::string& program, const std::vector<std::string>& args);

// True when this process runs with root's effective user id.
bool RunningAsRoot();

} // namespace platform
