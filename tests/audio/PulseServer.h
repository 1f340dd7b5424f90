/*
 * Runs a PulseAudio server of the test's own and plays a tone into it. For the life of a
 * PulseServer, HOME, XDG_RUNTIME_DIR and PULSE_SERVER point into its temporary folder, so pactl,
 * pacat and the code under test all reach this server and not the user's. The folder member is
 * declared first, so it exists before the environment members that use its path. Ready stays false
 * when a tool is missing or the server never answers, and the tests then skip.
 */
#pragma once
#include <chrono>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

// A PulseAudio server of the test's own, with null sinks only (no hardware), reached through
// PULSE_SERVER; and a tone played into its default sink.
namespace audiotest {

// Polls every 10 ms; true as soon as `done` holds, false once the limit (20 s by default) has
// passed.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class PulseServer {
public:
    PulseServer()
        : m_home("HOME", m_folder.Path()), m_runtime("XDG_RUNTIME_DIR", m_folder.Path()),
          m_server("PULSE_SERVER", "unix:" + m_folder / "native")
    {
        // Without the tools nothing is spawned: m_pid stays -1 and the destructor kills nothing.
        if (testenv::RunQuietly({"sh", "-c", "command -v pulseaudio && command -v pacat && command -v pactl"}) != 0)
            return;
        m_pid = testenv::SpawnChild({"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=false",
                                       "--exit-idle-time=-1", "--disable-shm=true",
                                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_folder / "native",
                                       "--load=module-null-sink sink_name=keystead_a"},
            -1, true);
        // Ready only once `pactl info` succeeds against the new socket.
        m_ready = m_pid > 0 && WaitFor([] { return testenv::RunQuietly({"pactl", "info"}) == 0; });
    }
    ~PulseServer()
    {
        // The tone is stopped first, because pacat is connected to the server.
        StopTone();
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            testenv::WaitForExit(m_pid);
        }
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Ready() const { return m_ready; }
    int Pactl(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testenv::RunQuietly(argv);
    }
    // Plays a sine of `hz` (stereo float, 48 kHz) into the default sink for `seconds`.
    void PlayTone(double hz, int seconds = 30, float amplitude = 0.3f)
    {
        const std::string file = m_folder / "tone.raw";
        std::ofstream out(file, std::ios::binary);
        // With the defaults, 48000 × 30 frames of two 4-byte floats make an 11,520,000-byte file.
        for (int i = 0; i < 48000 * seconds; ++i) {
            const float v = amplitude * float(std::sin(2 * std::numbers::pi * hz * i / 48000));
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
            // The same sample goes to the left and the right channel.
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
        out.close();
        m_tone = testenv::SpawnChild({"pacat", "--format=float32le", "--rate=48000", "--channels=2", file}, -1, true);
    }
    void StopTone()
    {
        if (m_tone > 0) {
            ::kill(m_tone, SIGTERM);
            testenv::WaitForExit(m_tone);
            // Reset, so the destructor's StopTone does nothing after an explicit one.
            m_tone = -1;
        }
    }

private:
    testenv::TempFolder m_folder;
    testenv::ScopedEnv m_home;
    testenv::ScopedEnv m_runtime;
    testenv::ScopedEnv m_server;
    pid_t m_pid = -1;
    pid_t m_tone = -1;
    bool m_ready = false;
};

} // namespace audiotest
