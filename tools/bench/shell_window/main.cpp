// The main window's costs as a user meets them, on the display the caller provides (run it
// under xvfb-run), with the simulated keyboard:
//   start_to_first_frame: from starting the process to the first frame of the main window;
//   cpu_shown_idle: CPU time of the process while the window is shown and nothing happens (10 s);
//   cpu_minimised_idle: the same after the minimise button (10 s);
//   rss_after_start / rss_after_switching: resident memory once the keyboard is connected, and
//   after switching between the four pages every 100 ms for a minute (override: seconds as argv[1]).
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceGuard.h"

#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string g_log;

bool LogHas(const std::string& prefix)
{
    std::ifstream in(g_log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

bool WaitFor(const std::string& prefix, std::chrono::seconds limit = 60s)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (LogHas(prefix))
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// utime + stime of the process, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

double RssMegabytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double CpuPercent(pid_t pid, std::chrono::seconds span)
{
    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(span);
    return 100.0 * (CpuSeconds(pid) - before) / double(span.count());
}

void Click(int x, int y)
{
    const std::int64_t at = (std::int64_t(y) << 16) | x;
    const std::vector<platform::ChannelMessage> click = {{0x200, 0, at}, {0x201, 1, at}, {0x202, 0, at}};
    platform::SendToInstance(platform::InstanceGuard::ChannelPathFor("Keystead"), click);
}

} // namespace

int main(int argc, char** argv)
{
    const int switchSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "keystead";
    const fs::path home = fs::temp_directory_path() / ("keystead-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    fs::create_directories(home / "config" / "Keystead");
    std::ofstream(home / "config" / "Keystead" / "settings.ini") << "LCID=1033\nexit_mode=2\n";
    g_log = home / "ui.log";
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("KEYSTEAD_DEVICE", "simulated", 1);
    ::setenv("KEYSTEAD_UI_LOG", g_log.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 0);

    const std::string path = program.string();
    char* args[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const auto start = Clock::now();
    posix_spawn_file_actions_t quiet; // the figures alone on standard output
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid, path.c_str(), &quiet, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", path.c_str());
        return 1;
    }
    if (!WaitFor("frame")) {
        std::fprintf(stderr, "no frame (is there a display?)\n");
        ::kill(pid, SIGTERM);
        return 1;
    }
    std::printf("start_to_first_frame: %.1f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    WaitFor("tab 1");
    std::this_thread::sleep_for(2s); // the first tasks of the worker end
    std::printf("rss_after_start: %.1f MB\n", RssMegabytes(pid));
    std::printf("cpu_shown_idle: %.2f %%\n", CpuPercent(pid, 10s));

    const auto end = Clock::now() + std::chrono::seconds(switchSeconds);
    for (int i = 0; Clock::now() < end; ++i) {
        Click(40, 60 + (1 + i % 4) * 81 + 40);
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
    std::printf("rss_after_switching: %.1f MB\n", RssMegabytes(pid));

    Click(1280 - 85, 35); // minimise
    std::this_thread::sleep_for(1s);
    std::printf("cpu_minimised_idle: %.2f %%\n", CpuPercent(pid, 10s));

    const std::vector<platform::ChannelMessage> exit = {{0x400 + 667, 0, 610}};
    platform::SendToInstance(platform::InstanceGuard::ChannelPathFor("Keystead"), exit);
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::remove_all(home);
    return 0;
}
