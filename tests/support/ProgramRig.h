#pragma once
// The program as a real process in a test: a program folder of its own, and starting, waiting
// for and ending its processes.
#include "platform/instance/InstanceGuard.h"
#include "support/TestEnvironment.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace programrig {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program folder of its own (the built executables, the library, a config.xml), so the
// program runs under a device name chosen by the test.
class ProgramFolder {
public:
    // deviceInfo: the children of device.info (keyboard models and their identities).
    explicit ProgramFolder(const std::string& deviceName, const std::string& deviceInfo = {})
    {
        for (const char* file : {"keystead", "keystead-send", "keystead-simkbd", "liblumo.so"})
            fs::copy_file(fs::path(KEYSTEAD_PROGRAM_DIR) / file, m_dir / file);
        testenv::WriteFile(m_dir / "config.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<device.info>" + deviceInfo +
                               "</device.info>\n\t<software name=\"" + deviceName +
                               "\" version=\"1.0.0\"/>\n</config>\n");
    }
    std::string Path(const char* file) const { return m_dir / file; }

private:
    testenv::TempFolder m_dir;
};

inline pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return result == 0 ? pid : -1;
}

// Exit code of the process, or -1 when it did not end normally within the deadline.
inline int WaitExit(pid_t pid, std::chrono::seconds deadline = 60s)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Running(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

// Kills the process at the end of the scope if it still runs: a failed step must not leave
// the program behind (it would hold the test's output open).
class KillOnExit {
public:
    explicit KillOnExit(pid_t pid) : m_pid(pid) {}
    ~KillOnExit()
    {
        if (m_pid > 0 && Running(m_pid)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    KillOnExit(const KillOnExit&) = delete;
    KillOnExit& operator=(const KillOnExit&) = delete;

private:
    pid_t m_pid;
};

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

// The channel socket appears once the instance listens.
inline bool WaitForChannel(const std::string& deviceName, pid_t pid)
{
    const std::string path = platform::InstanceGuard::ChannelPathFor(deviceName);
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(fs::symlink_status(path))) {
        if (std::chrono::steady_clock::now() > end || !Running(pid))
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

} // namespace programrig
