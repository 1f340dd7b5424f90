#pragma once
// What the timing benchmarks share: busy work on every core (what a compiler or a game leaves a
// desktop), and running a measurement twice in one run, as the user who started the benchmark
// (root in CI) and as an ordinary user without any real-time limit (nobody), each in a process
// of its own forked before any thread exists.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One spinning process per core at the normal priority, until the object goes.
class BusyCores {
public:
    BusyCores()
    {
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < (cores > 0 ? cores : 1); ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin * 2862933555777941757ul + 3037000493ul;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~BusyCores()
    {
        for (pid_t pid : m_pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> m_pids;
};

// Leaves root for nobody: no capabilities, and no real-time priority unless RealtimeKit grants
// it. False when that did not work (the process then still runs as root).
inline bool BecomeOrdinaryUser()
{
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    // An ordinary desktop user's limits: no real-time priority, no raised nice level.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    setrlimit(RLIMIT_NICE, &none);
    return setgroups(0, nullptr) == 0 && setgid(kNogroup) == 0 && setuid(kNobody) == 0 && getuid() == kNobody;
}

// Runs `measure(suffix)` in a child process as the current user ("_root" when that is root,
// else "_user"), then, when the benchmark runs as root, in another child as nobody ("_user").
// Call it before any thread exists. Returns the first failing child's exit status, else 0.
inline int RunAsRootAndUser(const std::function<int(const std::string& suffix)>& measure)
{
    const bool root = geteuid() == 0;
    int result = 0;
    for (int half = 0; half < (root ? 2 : 1); ++half) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            const bool ordinary = !root || half == 1;
            if (root && ordinary && !BecomeOrdinaryUser()) {
                std::fprintf(stderr, "cannot become an ordinary user\n");
                _exit(10);
            }
            const int code = measure(ordinary ? "_user" : "_root");
            std::fflush(stdout);
            _exit(code);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            result = result ? result : 11;
        else if (WEXITSTATUS(status) != 0 && result == 0)
            result = WEXITSTATUS(status);
    }
    return result;
}

} // namespace bench
