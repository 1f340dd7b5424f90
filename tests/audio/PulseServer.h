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
        : home_("HOME", folder_.Path()), runtime_("XDG_RUNTIME_DIR", folder_.Path()),
          server_("PULSE_SERVER", "unix:" + folder_ / "native")
    {
        if (testenv::RunQuietly({"sh", "-c", "command -v pulseaudio && command -v pacat && command -v pactl"}) != 0)
            return;
        pid_ = testenv::SpawnChild({"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=false",
                                       "--exit-idle-time=-1", "--disable-shm=true",
                                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder_ / "native",
                                       "--load=module-null-sink sink_name=keystead_a"},
            -1, true);
        ready_ = pid_ > 0 && WaitFor([] { return testenv::RunQuietly({"pactl", "info"}) == 0; });
    }
    ~PulseServer()
    {
        StopTone();
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            testenv::WaitForExit(pid_);
        }
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool Ready() const { return ready_; }
    int Pactl(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"pactl"};
        argv.insert(argv.end(), args.begin(), args.end());
        return testenv::RunQuietly(argv);
    }
    // Plays a sine of `hz` (stereo float, 48 kHz) into the default sink for `seconds`.
    void PlayTone(double hz, int seconds = 30, float amplitude = 0.3f)
    {
        const std::string file = folder_ / "tone.raw";
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 48000 * seconds; ++i) {
            const float v = amplitude * float(std::sin(2 * std::numbers::pi * hz * i / 48000));
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
        out.close();
        tone_ = testenv::SpawnChild({"pacat", "--format=float32le", "--rate=48000", "--channels=2", file}, -1, true);
    }
    void StopTone()
    {
        if (tone_ > 0) {
            ::kill(tone_, SIGTERM);
            testenv::WaitForExit(tone_);
            tone_ = -1;
        }
    }

private:
    testenv::TempFolder folder_;
    testenv::ScopedEnv home_;
    testenv::ScopedEnv runtime_;
    testenv::ScopedEnv server_;
    pid_t pid_ = -1;
    pid_t tone_ = -1;
    bool ready_ = false;
};

} // namespace audiotest
