// Music and screen lighting as the user leaves them running: total CPU of this process, as a
// percentage of one core, while the analyser renders 66 frames a second from a tone playing on
// a private PulseAudio server (null sink), and while the screen of a private 1920 × 1080 Xvfb is
// captured 60 times a second; in both, the worker samples the keys and streams them to the
// simulated keyboard. The span timed is the whole run of the threads (capture, render, worker),
// from their start to their stop. Prints "<figure>: <value> <unit>" lines.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "platform/audio/PulseLoopback.h"
#include "platform/screen/ScreenCapture.h"

extern char** environ;

using namespace keystead::lighting;

namespace {

constexpr double kSeconds = 5.0;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

pid_t Spawn(const std::vector<std::string>& args, int stdoutFd = -1)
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

void End(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool WaitReady(const std::vector<std::string>& probe)
{
    for (int i = 0; i < 500; ++i) {
        const pid_t p = Spawn(probe);
        int status = 0;
        if (p > 0 && waitpid(p, &status, 0) == p && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The worker's side: sample every key of a 6 × 21 grid 60 times a second.
template <typename Sample>
void RunWorkerSampling(Sample sample)
{
    auto deadline = std::chrono::steady_clock::now();
    const auto end = deadline + std::chrono::duration<double>(kSeconds);
    while (deadline < end) {
        sample();
        deadline += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(deadline);
    }
}

void MusicFigures(const std::string& folder)
{
    setenv("PULSE_SERVER", ("unix:" + folder + "/native").c_str(), 1);
    const pid_t server = Spawn({"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=false", "--exit-idle-time=-1",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + folder + "/native",
        "--load=module-null-sink sink_name=bench"});
    if (server < 0 || !WaitReady({"pactl", "info"})) {
        std::fprintf(stderr, "no PulseAudio server\n");
        End(server);
        return;
    }
    const std::string tone = folder + "/tone.raw";
    {
        std::ofstream out(tone, std::ios::binary);
        for (int i = 0; i < 48000 * 30; ++i) {
            const float v = 0.3f * float(std::sin(2 * std::numbers::pi * 1500 * i / 48000));
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
    }
    const pid_t player = Spawn({"pacat", "--format=float32le", "--rate=48000", "--channels=2", tone});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    platform::PulseLoopback loopback;
    loopback.Start();
    Visualizer visualizer(&loopback);
    visualizer.SetSettings({.foremode = 17, .gain = 300, .backmode = 0, .brightness = 100});
    std::vector<ImagePoint> keys;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 21; ++c)
            keys.push_back(MusicSamplePoint(r, c, 6, 21));
    std::vector<std::uint32_t> colours(keys.size());

    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    visualizer.SetMusicOn(true);
    visualizer.Start();
    RunWorkerSampling([&] { visualizer.Sample(keys, colours); });
    visualizer.Stop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    loopback.Stop();
    std::printf("music_frames_per_second: %.1f fps\n", visualizer.FrameCount() / wall);
    std::printf("music_cpu_per_frame: %.1f us\n", cpu / double(visualizer.FrameCount()) * 1e6);
    std::printf("music_process_cpu: %.2f %%\n", cpu / wall * 100);
    End(player);
    End(server);
}

void ScreenFigures()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t xvfb = Spawn({"Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset", "-displayfd", "1"}, fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        std::fprintf(stderr, "no Xvfb\n");
        End(xvfb);
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    auto capture = platform::OpenX11ScreenCapture();
    if (!capture) {
        End(xvfb);
        return;
    }
    ScreenLight light(capture.get());
    light.Start(21, 6);
    std::vector<std::uint32_t> colours(21 * 6);
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    light.SetActive(true);
    RunWorkerSampling([&] {
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 21; ++col)
                colours[r * 21 + col] = light.Cell(col, r);
    });
    light.Stop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("screen_captures_per_second: %.1f fps\n", light.Passes() / wall);
    std::printf("screen_cpu_per_capture: %.1f us\n", cpu / double(light.Passes()) * 1e6);
    std::printf("screen_process_cpu: %.2f %%\n", cpu / wall * 100);
    capture.reset();
    End(xvfb);
}

} // namespace

int main()
{
    char pattern[] = "/tmp/keystead-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder)
        return 1;
    setenv("HOME", folder, 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    MusicFigures(folder);
    ScreenFigures();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
