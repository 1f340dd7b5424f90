#pragma once
// Helper programs started by tests (a web server, openssl, a shell).
#include <string>
#include <sys/types.h>
#include <vector>

namespace testenv {

// Starts a program found on PATH. Its standard output goes to `stdoutFd` when that is not -1;
// `quiet` sends whatever output is not redirected to /dev/null. -1 when it cannot start.
pid_t SpawnChild(const std::vector<std::string>& argv, int stdoutFd, bool quiet);
// Waits for a started child and returns its exit status, or -1.
int WaitForExit(pid_t pid);
// Runs a program to its end with its output discarded; returns its exit status or -1.
int RunQuietly(const std::vector<std::string>& argv);

} // namespace testenv
