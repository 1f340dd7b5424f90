// The main window's costs as a user meets them, on the display the caller provides (run it
// under xvfb-run), with the simulated keyboard:
//   start_to_first_frame: from starting the process to the first frame of the main window;
//   start_to_ready: from starting the process to the window taking input with the keyboard
//   connected and the pages loaded ("ready" in the UI log);
//   cpu_shown_idle: CPU time of the process while the window is shown and nothing happens (20 s;
//   every CPU figure is the scheduler's run time of the process's threads, in nanoseconds);
//   cpu_hidden_idle: the same once the close button has hidden the window in the tray (20 s; a
//   notification area of the benchmark's own on a private session bus);
//   cpu_minimised_idle: the same after the minimise button (20 s);
//   cpu_hidden_playing: hidden in the tray while the desktop plays music (a tone on the
//   benchmark's own PulseAudio server, which the program finds as a desktop's; 20 s). The
//   server runs for the whole benchmark, silent except for this figure;
//   cpu_preview_wave / cpu_preview_breathing: the lighting page in view with the keyboard
//   picture animating that effect's preview (10 s each, after 2 s to settle);
//   rss_after_start / rss_after_switching: resident memory once the keyboard is connected, and
//   after switching between the four pages every 100 ms for a minute (override: seconds as argv[1]),
//   with the growth in between.
#include "../BenchProcesses.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceGuard.h"

#include <gio/gio.h>

#include <algorithm>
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

std::string g_uiLog;

bool LogHas(const std::string& prefix)
{
    std::ifstream in(g_uiLog);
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

// The run time of the process's live threads in seconds, to the nanosecond (the scheduler's
// account in /proc/<pid>/task/<tid>/sched): an idle window costs less than the clock ticks of
// /proc/<pid>/stat can show. Negative where the kernel keeps no such account.
double RunSeconds(pid_t pid)
{
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "sched");
        bool found = false;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("se.sum_exec_runtime", 0) == 0 && line.find(':') != std::string::npos) {
                total += std::stod(line.substr(line.find(':') + 1)) / 1e3; // milliseconds
                found = true;
            }
        if (!found)
            return -1;
    }
    return total;
}

double CpuPercent(pid_t pid, std::chrono::seconds span)
{
    const double before = RunSeconds(pid);
    const double ticksBefore = CpuSeconds(pid);
    std::this_thread::sleep_for(span);
    const double after = RunSeconds(pid);
    if (before < 0 || after < 0 || after < before) // no account, or a thread ended meanwhile
        return 100.0 * (CpuSeconds(pid) - ticksBefore) / double(span.count());
    return 100.0 * (after - before) / double(span.count());
}

void Post(const std::vector<platform::ChannelMessage>& messages)
{
    platform::SendToInstance(platform::InstanceGuard::ChannelPathFor("Keystead"), messages);
}

void Click(int x, int y)
{
    const std::int64_t at = (std::int64_t(y) << 16) | x;
    Post({{0x200, 0, at}, {0x201, 1, at}, {0x202, 0, at}});
}

// A notification area: a private session bus whose StatusNotifierWatcher takes every icon.
class TrayHost {
public:
    TrayHost()
    {
        FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512];
        if (out && std::fgets(line, sizeof line, out)) {
            m_address = line;
            m_address.erase(m_address.find_last_not_of('\n') + 1);
            if (std::fgets(line, sizeof line, out))
                m_daemon = std::atoi(line);
        }
        if (out)
            ::pclose(out);
        if (m_address.empty())
            return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TrayHost()
    {
        if (m_loop) {
            g_main_loop_quit(m_loop);
            m_thread.join();
            g_main_loop_unref(m_loop);
            g_main_context_unref(m_context);
        }
        if (m_daemon > 0)
            ::kill(m_daemon, SIGTERM);
    }

private:
    void Serve()
    {
        g_main_context_push_thread_default(m_context);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(m_address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (bus) {
            GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(R"(<node><interface name="org.kde.StatusNotifierWatcher">
                <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method></interface></node>)",
                nullptr);
            static const GDBusInterfaceVTable vtable{
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                    GDBusMethodInvocation* call, gpointer) { g_dbus_method_invocation_return_value(call, nullptr); },
                nullptr, nullptr, {}};
            g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr, nullptr, nullptr);
            g_dbus_node_info_unref(node);
            if (GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr))
                g_variant_unref(reply);
        }
        g_main_loop_run(m_loop);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(m_context);
    }

    std::string m_address;
    int m_daemon = -1;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    const int switchSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "keystead";
    const fs::path home = fs::temp_directory_path() / ("keystead-bench-" + std::to_string(::getpid()));
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    fs::create_directories(home / "config" / "Keystead");
    std::ofstream(home / "config" / "Keystead" / "settings.ini") << "LCID=1033\nexit_mode=1\n";
    TrayHost tray;
    fs::create_directories(home / "sound");
    bench::ToneServer sound((home / "sound").string());
    g_uiLog = home / "ui.log";
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("KEYSTEAD_DEVICE", "simulated", 1);
    ::setenv("KEYSTEAD_UI_LOG", g_uiLog.c_str(), 1);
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
    // "ready": the start-up tasks are done (update check, detection, firmware check, pages
    // reloaded) and the window takes input.
    if (WaitFor("ready"))
        std::printf("start_to_ready: %.1f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    WaitFor("tab 1");
    std::this_thread::sleep_for(2s); // the first tasks of the worker end
    const double rssStart = RssMegabytes(pid);
    std::printf("rss_after_start: %.1f MB\n", rssStart);
    std::printf("cpu_shown_idle: %.3f %%\n", CpuPercent(pid, 20s));

    // Keys, macros and lighting stacked from the strip's top (60, 81 pixels each), settings
    // pinned to its bottom (710 - 106 to 710 - 36).
    const int tabCentres[] = {60 + 81 + 40, 60 + 2 * 81 + 40, 60 + 3 * 81 + 40, 710 - 71};
    const auto end = Clock::now() + std::chrono::seconds(switchSeconds);
    for (int i = 0; Clock::now() < end; ++i) {
        Click(40, tabCentres[i % 4]);
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1s);
    const double rssEnd = RssMegabytes(pid);
    std::printf("rss_after_switching: %.1f MB\n", rssEnd);
    std::printf("rss_growth: %.1f MB\n", rssEnd - rssStart);

    // The lighting page's effect list: row 0 wave, row 1 breathing.
    Click(40, tabCentres[2]);
    WaitFor("tab 3", 10s);
    const char* previews[] = {"cpu_preview_wave", "cpu_preview_breathing"};
    for (int row = 0; row < 2; ++row) {
        Click(140, 444 + row * 22 + 11);
        std::this_thread::sleep_for(2s);
        std::printf("%s: %.3f %%\n", previews[row], CpuPercent(pid, 10s));
    }

    Click(40, tabCentres[0]); // back on the key page, where nothing animates
    std::this_thread::sleep_for(1s);
    Click(1280 - 35, 35); // close: hidden in the tray
    if (WaitFor("hidden", 10s)) {
        std::this_thread::sleep_for(1s);
        std::printf("cpu_hidden_idle: %.3f %%\n", CpuPercent(pid, 20s));
        if (sound.Play()) {
            std::printf("cpu_hidden_playing: %.3f %%\n", CpuPercent(pid, 20s));
            sound.Silence();
        }
    } else {
        std::fprintf(stderr, "the window did not hide in the tray (no dbus-daemon?)\n");
    }
    Post({{0x8000 + 1, 0, 0}}); // shown again, as a second start does
    WaitFor("shown", 10s);
    Click(1280 - 85, 35); // minimise
    std::this_thread::sleep_for(1s);
    std::printf("cpu_minimised_idle: %.3f %%\n", CpuPercent(pid, 20s));

    Post({{0x400 + 667, 0, 610}});
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::remove_all(home);
    return 0;
}
