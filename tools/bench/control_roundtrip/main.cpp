// Round trips of the session-bus service as a desktop shortcut meets them, against the whole
// program with the simulated keyboard (SDL's offscreen driver, a private session bus):
//   activate_profile_*: from sending ActivateProfile to its reply. The reply leaves once the
//   profile is current and its key table is in the filter (the filter takes it synchronously),
//   so that is when the keys act on the new profile. Two profiles in turn, 200 calls.
//   set_lighting_*: from sending SetLighting to the moment the simulated keyboard's state
//   (asked over its control socket every 0.5 ms) shows the new brightness, i.e. the report has
//   reached the keyboard. Each call starts from an idle program, as a shortcut does: 60 calls,
//   150 ms apart.
// Figures in milliseconds, p50 and p99.
#include "device/FeatureCommands.h"
#include "platform/sim/SimulatedKeyboardControl.h"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Used both as the bus name and as the interface name in every call that Call makes; kPath is the
// object those calls address.
constexpr const char* kName = "org.keystead.Keystead1";
constexpr const char* kPath = "/org/keystead/Keystead1";

// Keeps fractions of a millisecond, because the printed figures have two decimals.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p)
{
    // An empty set gives 0 instead of reading past the end.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // The min only matters for p above 1. At p=1 the rounded index is already n-1.
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Blocks until the reply arrives or 30 s pass, so timing around Call covers the whole round trip.
// A floating args variant is consumed by the call. The reply's contents are dropped. A failure is
// printed and returns false.
bool Call(GDBusConnection* bus, const char* method, GVariant* args)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kName, kPath, kName, method, args, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", method, error->message);
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// Asks the simulated keyboard for its state over its control socket. Returns -1 when the socket
// call fails, when the text has no "lighting mode " phrase, or when the mode is not 2, so the wait
// loop in main keeps polling until mode and brightness both match.
int KeyboardBrightness()
{
    std::string reply;
    if (!platform::SendSimulatorCommand(platform::SimulatorControlPath(), "state", reply))
        return -1;
    const size_t at = reply.find("lighting mode ");
    int mode = -1, brightness = -1;
    if (at != std::string::npos)
        std::sscanf(reply.c_str() + at, "lighting mode %d brightness %d", &mode, &brightness);
    return mode == 2 ? brightness : -1;
}

// Re-reads the log from its start every 20 ms, which picks up lines the program has appended since
// the last pass. A log that does not exist yet simply reads as empty. Returns false once `within`
// has passed.
bool WaitForLine(const fs::path& log, const std::string& prefix, std::chrono::seconds within = 60s)
{
    const auto end = Clock::now() + within;
    while (Clock::now() < end) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

} // namespace

int main()
{
    // Resolves this executable's real path, goes two directories up, then down to
    // program/keystead.
    const fs::path program = fs::canonical("/proc/self/exe").parent_path().parent_path() / "program" / "keystead";
    // The pid in the name keeps concurrent runs from sharing config, data or runtime directories.
    // The whole tree is removed before exit.
    const fs::path home = fs::temp_directory_path() / ("keystead-bench-control-" + std::to_string(::getpid()));
    for (const char* sub : {"config", "data", "runtime"})
        fs::create_directories(home / sub);
    // XDG_RUNTIME_DIR must be owner-only (mode 0700).
    fs::permissions(home / "runtime", fs::perms::owner_all);
    const fs::path uiLog = home / "ui.log";
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("KEYSTEAD_DEVICE", "simulated", 1);
    ::setenv("KEYSTEAD_UI_LOG", uiLog.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);

    // A session bus of our own.
    FILE* daemon = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    // Both --print options write to descriptor 1, and the code reads the address first and then
    // the pid.
    char line[512] = {0};
    std::string address;
    int daemonPid = -1;
    if (daemon && std::fgets(line, sizeof line, daemon)) {
        address = line;
        // Drops the trailing newline, so the address can go into setenv and the connection call.
        address.erase(address.find_last_not_of('\n') + 1);
        if (std::fgets(line, sizeof line, daemon))
            daemonPid = std::atoi(line);
    }
    // With --fork the daemon detaches, so pclose returns while the bus keeps running. It is
    // stopped later through daemonPid.
    if (daemon)
        ::pclose(daemon);
    // Without an address there is no bus to connect to, so the run ends before anything is
    // spawned.
    if (address.empty()) {
        std::fprintf(stderr, "no dbus-daemon\n");
        return 1;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    const std::string path = program.string();
    char* args[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t quiet; // the figures alone on standard output
    posix_spawn_file_actions_init(&quiet);
    // Only the program's standard output is silenced; its standard error still reaches the
    // terminal.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &quiet, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&quiet);
    int result = 0;
    GDBusConnection* bus = nullptr;
    // Waits for the three log lines in turn, each with its own 60 s budget. A failed spawn
    // short-circuits the test, so none of the waits happen.
    if (spawned != 0 || !WaitForLine(uiLog, "control bus") || !WaitForLine(uiLog, "status 60") || !WaitForLine(uiLog, "ready")) {
        std::fprintf(stderr, "the program did not come up with its keyboard and bus service\n");
        result = 1;
    } else {
        // Connects to the private bus's address, not to the default session bus, and registers as
        // a client of that message bus.
        bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        // Creates a second profile so the activation loop can switch between two profiles. The
        // outcome of this call is not checked.
        Call(bus, "CreateProfile", g_variant_new("(s)", "Gaming"));
        std::vector<double> activate;
        // Even i activates "Gaming" and odd i activates "Profile 1", so every call changes the
        // current profile. After a failure the loop stops, but the failed call's time is still
        // recorded.
        for (int i = 0; i < 200 && result == 0; ++i) {
            const auto start = Clock::now();
            if (!Call(bus, "ActivateProfile", g_variant_new("(s)", i % 2 ? "Profile 1" : "Gaming")))
                result = 1;
            activate.push_back(Ms(Clock::now() - start));
        }
        std::vector<double> lighting;
        // Puts the program in breathing mode at brightness 1, then lets it settle for 500 ms
        // before any call is timed.
        Call(bus, "SetLighting", g_variant_new_parsed("('breathing', {'brightness': <1>})"));
        std::this_thread::sleep_for(500ms);
        for (int i = 0; i < 60 && result == 0; ++i) {
            // Cycles 2, 3, 4, 1 (i=0: 1+1%4=2; i=3: 1+0=1), so each call differs from the one
            // before, including the 1 set above.
            const int brightness = 1 + (i + 1) % 4;
            const auto start = Clock::now();
            if (!Call(bus, "SetLighting", g_variant_new_parsed("('breathing', {'brightness': <%i>})", brightness)))
                result = 1;
            // The target is ReduceLevel(brightness), the level the keyboard is expected to report
            // for this call. Polling runs every 0.5 ms. A call that never reaches it is recorded
            // as about 10000 ms rather than counted as a failure.
            while (KeyboardBrightness() != keystead::device::ReduceLevel(brightness) && Clock::now() - start < 10s)
                std::this_thread::sleep_for(500us);
            lighting.push_back(Ms(Clock::now() - start));
            // The gap lets the program go idle before the next call starts.
            std::this_thread::sleep_for(150ms);
        }
        // Figures are printed only when every call succeeded.
        if (result == 0) {
            std::printf("activate_profile_p50: %.2f ms\n", Percentile(activate, 0.50));
            std::printf("activate_profile_p99: %.2f ms\n", Percentile(activate, 0.99));
            std::printf("set_lighting_p50: %.2f ms\n", Percentile(lighting, 0.50));
            std::printf("set_lighting_p99: %.2f ms\n", Percentile(lighting, 0.99));
        }
        // Quit asks the program to exit. The loop below then gives it up to 500×20 ms = 10 s
        // before SIGKILL.
        Call(bus, "Quit", nullptr);
    }
    if (bus)
        g_object_unref(bus);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(20ms);
    // waitpid returns 0 only while the child still runs. A child already reaped in the loop gives
    // -1, so it is not killed.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (daemonPid > 0)
        ::kill(daemonPid, SIGTERM);
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(home, ignored);
    return result;
}
