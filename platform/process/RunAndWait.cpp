/*
 * Spawns a program in this process's session, with default signal actions and an empty mask, and
 * blocks in waitpid until it ends.
 */
#include "platform/process/RunAndWait.h"

#include "platform/process/SpawnAttributes.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

bool RunAndWait(const std::string& program, const std::vector<std::string>& args)
{
    // A name with an embedded NUL would be cut short when passed as a C string, so it is refused.
    if (program.empty() || program.find('\0') != std::string::npos)
        return false;
    // argv[0] is the program as given, followed by the arguments; argv points into `text`, which
    // must outlive the spawn.
    std::vector<std::string> text{program};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& t : text)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    // In our session (a password prompt stays tied to it), with the signals of a fresh program.
    SpawnAttributes attr;
    if (!attr.Prepare(false))
        return false;
    pid_t pid = -1;
    const int rc = program.find('/') == std::string::npos
                       ? posix_spawnp(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), environ)
                       : posix_spawn(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), environ);
    if (rc != 0)
        return false;
    int status = 0;
    // Retries only an interrupted waitpid. Any other failure stops the waiting, and the result is
    // true either way once the spawn succeeded.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            break;
    return true;
}

bool RunningAsRoot() { return geteuid() == 0; }

} // namespace platform
