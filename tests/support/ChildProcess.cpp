/*
 * Starts helper programs found on PATH with posix_spawnp and collects their exit status.
 * SpawnChild redirects the child's standard output and error through spawn file actions,
 * WaitForExit reaps the child, and RunQuietly chains the two with all output discarded.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testenv {

pid_t SpawnChild(const std::vector<std::string>& argv, int stdoutFd, bool quiet)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp needs char* arguments, which the const input cannot give; the copy keeps
    // writable buffers alive until the spawn returns.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    // args[0] is searched on PATH, and the environment is passed on unchanged. A nonzero rc means
    // nothing started.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitForExit(pid_t pid)
{
    int status = 0;
    // Retries when a signal interrupts the wait; any other error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunQuietly(const std::vector<std::string>& argv)
{
    const pid_t pid = SpawnChild(argv, -1, true);
    return pid < 0 ? -1 : WaitForExit(pid);
}

} // namespace testenv
