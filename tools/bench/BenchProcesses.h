#pragma once
// The helper processes of the whole-program benchmarks: quiet child processes, a private
// PulseAudio server whose null sink can play a tone (what a desktop with music playing gives
// the program to capture), and a private Xvfb screen.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

// Starts `args` (found on PATH) with standard output on `stdoutFd` (else /dev/null) and
// standard error on /dev/null; -1 when it cannot start.
inline pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void End(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// Runs `probe` until it succeeds (about 10 s at most).
inline bool WaitReady(const std::vector<std::string>& probe)
{
    for (int i = 0; i < 500; ++i) {
        pid_t p = Spawn(probe);
        int status = 0;
        if (p > 0 && waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A PulseAudio server of its own in `folder` (made PULSE_SERVER of this process and its
// children) with a null sink; Play() sends a 1500 Hz tone into it until Silence().
class ToneServer {
public:
    explicit ToneServer(const std::string& folder) : m_tone(folder + "/tone.raw")
    {
        setenv("PULSE_SERVER", ("unix:" + folder + "/native").c_str(), 1);
        m_server = Spawn({"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=false", "--exit-idle-time=-1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/native",
            "--load=module-null-sink sink_name=bench"});
        if (m_server < 0 || !WaitReady({"pactl", "info"})) {
            std::fprintf(stderr, "no PulseAudio server\n");
            End(m_server);
            return;
        }
        std::ofstream out(m_tone, std::ios::binary);
        for (int i = 0; i < 48000 * 60; ++i) {
            const float v = 0.3f * float(std::sin(2 * std::numbers::pi * 1500 * i / 48000));
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    ~ToneServer()
    {
        Silence();
        End(m_server);
    }
    ToneServer(const ToneServer&) = delete;
    ToneServer& operator=(const ToneServer&) = delete;

    bool Running() const { return m_server > 0; }
    // A minute of the tone; false without a server.
    bool Play()
    {
        if (!Running())
            return false;
        Silence();
        m_player = Spawn({"pacat", "--format=float32le", "--rate=48000", "--channels=2", m_tone});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return m_player > 0;
    }
    void Silence() { End(m_player); }

private:
    std::string m_tone;
    pid_t m_server = -1;
    pid_t m_player = -1;
};

// A 1920 × 1080 Xvfb made $DISPLAY; -1 without one.
inline pid_t StartScreen()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t xvfb = Spawn({"Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset", "-displayfd", "1"}, fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "no Xvfb\n");
        End(xvfb);
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return xvfb;
}

} // namespace bench
