// Music and screen lighting as the user leaves them running, with a tone playing on a private
// PulseAudio server (null sink) and a private 1920 × 1080 Xvfb screen.
//   m_music* and m_screen*: this process running the analyser (66 frames a second) or the screen
//   capture (60 a second) with the worker's key sampling; the span is the whole run of those
//   threads, from their start to their stop.
//   program_static_colour_cpu and music_program_cpu_201: the whole program (the real
//   executable, its window on the Xvfb screen, the simulated keyboard) with the default model
//   (device type 201) on its lighting page with a static colour, and with music lighting, where
//   that model gets the loudness of every captured packet; the span is 10 s of each, after 5 s
//   to settle. (That model animates the music itself, so the program runs neither the
//   analyser's full rate nor the screen capture for it; those are the m_music* and m_screen*
//   figures.)
//   music_program_cpu_101: the same with the K1 (device type 101) picked in the device list, a
//   model that takes the sampled colours: the analyser at full rate, the keys sampled into the
//   keyboard picture and streamed to the keyboard (60 frames a second) every worker cycle.
// CPU is given as a percentage of one core. Prints "<figure>: <value> <unit>" lines.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../BenchProcesses.h"
#include "lighting/ScreenLight.h"
#include "lighting/Visualizer.h"
#include "platform/audio/PulseLoopback.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceGuard.h"
#include "platform/screen/ScreenCapture.h"

using namespace keystead::lighting;

namespace {

constexpr double kSeconds = 5.0;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    bench::ToneServer sound(folder);
    if (!sound.Play())
        return;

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
}

void ScreenFigures()
{
    pid_t xvfb = bench::StartScreen();
    if (xvfb < 0)
        return;
    auto capture = platform::OpenX11ScreenCapture();
    if (!capture) {
        bench::End(xvfb);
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
    bench::End(xvfb);
}


// utime + stime of another process, in seconds.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t paren = text.rfind(')');
    if (paren == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(paren + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The running program, driven through its instance channel and followed through its UI log.
class RunningProgram {
public:
    explicit RunningProgram(const std::string& home) : m_log(home + "/ui.log")
    {
        const std::filesystem::path program =
            std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "keystead";
        std::filesystem::create_directories(home + "/config/Keystead");
        std::filesystem::create_directories(home + "/runtime");
        std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
        std::ofstream(home + "/config/Keystead/settings.ini") << "LCID=1033\nexit_mode=2\n";
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        setenv("KEYSTEAD_DEVICE", "simulated:101:0", 1);
        setenv("KEYSTEAD_UI_LOG", m_log.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        m_pid = bench::Spawn({program.string()});
    }
    ~RunningProgram()
    {
        Send({{0x400 + 667, 0, 610}}); // the exit request
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    pid_t Pid() const { return m_pid; }
    bool LogHas(const std::string& prefix) const
    {
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    bool WaitForLog(const std::string& prefix) const
    {
        for (int i = 0; i < 3000 && !LogHas(prefix); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return LogHas(prefix);
    }
    bool WaitForCount(const std::string& prefix, int count) const
    {
        for (int i = 0; i < 3000 && LogCount(prefix) < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return LogCount(prefix) >= count;
    }
    int LogCount(const std::string& prefix) const
    {
        std::ifstream in(m_log);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    // Clicks the lighting tab until the window says it shows it once more.
    void ShowLightingPage()
    {
        const int before = LogCount("tab 3");
        for (int i = 0; i < 50 && LogCount("tab 3") == before; ++i) {
            Click(40, 343);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    void Click(int x, int y)
    {
        const std::int64_t at = (std::int64_t(y) << 16) | x;
        Send({{0x200, 0, at}, {0x201, 1, at}, {0x202, 0, at}});
    }

private:
    void Send(const std::vector<platform::ChannelMessage>& messages)
    {
        platform::SendToInstance(platform::InstanceGuard::ChannelPathFor("Keystead"), messages);
    }
    std::string m_log;
    pid_t m_pid = -1;
};

// CPU of the program over 10 s, after 5 s to settle, with effect `row` of the list chosen.
double ProgramCpu(RunningProgram& program, int row)
{
    program.Click(140, 444 + row * 22 + 11);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double before = ProcessCpuSeconds(program.Pid());
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return 100.0 * (ProcessCpuSeconds(program.Pid()) - before) / wall;
}

void ProgramFigures(const std::string& folder)
{
    pid_t xvfb = bench::StartScreen();
    if (xvfb < 0)
        return;
    bench::ToneServer sound(folder);
    if (sound.Play()) {
        RunningProgram program(folder + "/program");
        if (program.Pid() > 0 && program.WaitForLog("tab 1")) {
            program.ShowLightingPage();
            std::printf("program_static_colour_cpu: %.2f %%\n", ProgramCpu(program, 3));
            std::printf("music_program_cpu_201: %.2f %%\n", ProgramCpu(program, 10));
            program.Click(40, 100); // the home page: its device list holds the simulated K1
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const int ready = program.LogCount("ready");
            program.Click(645, 337);
            // The window takes clicks again once the new model's tasks are done ("ready").
            if (program.WaitForLog("model 101") && program.WaitForCount("ready", ready + 1)) {
                program.ShowLightingPage();
                sound.Play(); // the tone from its start: a minute would not last to the end
                std::printf("music_program_cpu_101: %.2f %%\n", ProgramCpu(program, 10));
            } else {
                std::fprintf(stderr, "the device list did not pick the K1\n");
            }
        } else {
            std::fprintf(stderr, "the program did not connect the simulated keyboard\n");
        }
    }
    sound.Silence();
    bench::End(xvfb);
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
    ProgramFigures(folder);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
