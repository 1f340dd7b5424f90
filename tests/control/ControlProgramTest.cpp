// The running program on the simulated keyboard, controlled by other programs over a private
// session bus: keystead-ctl and plain bus calls reach the keyboard, the filter and the store;
// bad arguments are refused with named errors and store nothing; the signals reach a monitor;
// many clients at once leave the program whole.
#include "desktop/SessionBus.h"
#include "device/FeatureCommands.h"
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedKeyboardControl.h"
#include "store/DataStore.h"
#include "support/RunningWindow.h"
#include "support/SoftKeyLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sstream>
#include <thread>

namespace {

using namespace programrig;

// The device name given to ProgramFolder and RunningWindow.
constexpr const char* kDevice = "Control Board";
// Used both as the bus name and as the interface name of every call.
constexpr const char* kName = "org.keystead.Keystead1";
constexpr const char* kPath = "/org/keystead/Keystead1";
// F1 is both what is pressed on the filter and the key looked up in the store; A is the usage
// expected in the input log and the stored assignment.
constexpr int kF1 = 0x3A, kUsageA = 0x04;

// The default model takes its levels as family B sends them: one less than stored.
int Sent(int level) { return keystead::device::ReduceLevel(level); }

// Returns the text between the device.info tags of the shipped config.xml (13 is the length of the
// opening tag), or "" when either tag is missing.
std::string ShippedModels()
{
    const std::string config = testenv::ReadFile(fs::path(KEYSTEAD_PROGRAM_DIR) / "config.xml").value_or("");
    const auto begin = config.find("<device.info>"), end = config.find("</device.info>");
    return begin == std::string::npos || end == std::string::npos ? "" : config.substr(begin + 13, end - begin - 13);
}

struct Keyboard {
    int mode = -1, brightness = -1, speed = -1;
    unsigned colour = 0;
    std::string customColours;
};

// Asks the simulator for its state and fills the fields from its reply lines. A field left at -1
// (or colour 0) means no reply, or no line that matched.
Keyboard ReadKeyboard()
{
    Keyboard k;
    std::string reply;
    if (!platform::SendSimulatorCommand(platform::SimulatorControlPath(), "state", reply))
        return k;
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        // sscanf stops at the first literal that differs, so lines of other kinds leave the fields
        // as they were.
        std::sscanf(line.c_str(), "lighting mode %d brightness %d speed %d direction %*d colorful %*d colour-index %*d colour %x",
                    &k.mode, &k.brightness, &k.speed, &k.colour);
        // 15 is the length of the "custom colours " prefix.
        if (line.rfind("custom colours ", 0) == 0)
            k.customColours = line.substr(15);
    }
    return k;
}

struct ToolRun {
    int exit = -1;
    std::string out, err;
};

// A program of the program folder, to its end, with what it printed.
ToolRun RunTool(const std::vector<std::string>& args, const testenv::TempFolder& scratch)
{
    // The counter gives each run its own pair of output files, so one run's output never mixes
    // with another's.
    static std::atomic<int> serial{0};
    const std::string base = scratch / ("run" + std::to_string(++serial));
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's stdout and stderr go to files that are read once it has ended.
    posix_spawn_file_actions_addopen(&actions, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    ToolRun run;
    // posix_spawnp searches PATH, so a bare name such as gdbus works; when spawning fails, exit
    // stays -1.
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        run.exit = WaitExit(pid, 60s);
    posix_spawn_file_actions_destroy(&actions);
    run.out = testenv::ReadFile(base + ".out").value_or("");
    run.err = testenv::ReadFile(base + ".err").value_or("");
    return run;
}

// A call on the bus: the error's name ("" when it succeeded) and the reply.
struct BusReply {
    std::string error;
    std::string message;
    GVariant* value = nullptr;
    ~BusReply()
    {
        if (value)
            g_variant_unref(value);
    }
};

void Call(GDBusConnection* bus, const char* method, GVariant* args, BusReply& reply)
{
    GError* error = nullptr;
    // The reply type is not checked, and the call waits up to 30 s.
    reply.value = g_dbus_connection_call_sync(bus, kName, kPath, kName, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                              30000, nullptr, &error);
    if (error) {
        gchar* remote = g_dbus_error_get_remote_error(error);
        // "(local)" marks an error that did not come from the service, such as a timeout or a
        // missing name.
        reply.error = remote ? remote : "(local)";
        reply.message = error->message;
        g_free(remote);
        g_error_free(error);
    }
}

class ControlProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.Ok()) << "no private session bus (dbus-daemon)";
        // The program folder needs the shipped language texts and layouts.
        for (const char* folder : {"language", "layouts"})
            fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / folder, m_program.Path(folder), fs::copy_options::recursive);
    }
    void TearDown() override
    {
        for (const pid_t pid : m_started)
            KillOnExit end(pid);
        if (m_client)
            g_object_unref(m_client);
    }

    pid_t StartConnected()
    {
        // Lines already written are skipped, so the waits below match only this start's lines.
        m_window.SkipWrittenLines();
        const pid_t pid = Spawn({m_program.Path("keystead")});
        m_started.push_back(pid);
        EXPECT_TRUE(m_window.WaitForLine("control bus", pid));
        EXPECT_TRUE(m_window.WaitForLine("status 60", pid));
        EXPECT_TRUE(m_window.WaitUntilReady(pid));
        // The test's own bus connection is opened only once the program is ready.
        m_client = m_bus.Connect();
        return pid;
    }

    ToolRun Ctl(std::vector<std::string> args)
    {
        // The tool is run by its full path in the build's program folder.
        args.insert(args.begin(), std::string(KEYSTEAD_PROGRAM_DIR) + "/keystead-ctl");
        return RunTool(args, m_scratch);
    }

    // The model's store, read once the program has ended.
    std::string DatabaseFile() const
    {
        // The first .db file found under the user's data home, or "" when there is none.
        for (const auto& entry : fs::recursive_directory_iterator(m_user.DataHome()))
            if (entry.path().extension() == ".db")
                return entry.path();
        return {};
    }

    bool KeyboardShows(const std::function<bool(const Keyboard&)>& wanted)
    {
        Keyboard seen;
        // `seen` keeps the last state read, for the failure message.
        const bool reached = WaitUntil([&] { return wanted(seen = ReadKeyboard()); }, 30s);
        EXPECT_TRUE(reached) << "the keyboard shows mode " << seen.mode << " brightness " << seen.brightness << " speed "
                             << seen.speed << " colour " << std::hex << seen.colour;
        return reached;
    }

    // Members are built in declaration order, so m_user comes before the log paths made from its
    // root, and each log path comes before the environment member that exports it.
    testenv::FreshUser m_user;
    testbus::PrivateSessionBus m_bus;
    testenv::TempFolder m_scratch;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_video{"SDL_VIDEODRIVER", "offscreen"};
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    std::string m_deviceLog = m_user.Root() / "device.log";
    testenv::ScopedEnv m_deviceLogEnv{"KEYSTEAD_DEVICE_LOG", m_deviceLog};
    std::string m_inputLog = m_user.Root() / "input.log";
    testenv::ScopedEnv m_inputLogEnv{"KEYSTEAD_INPUT_LOG", m_inputLog};
    testenv::ScopedEnv m_uiLog{"KEYSTEAD_UI_LOG", m_user.Root() / "ui.log"};
    ProgramFolder m_program{kDevice, ShippedModels()};
    RunningWindow m_window{kDevice, m_user.Root() / "ui.log"};
    std::vector<pid_t> m_started;
    GDBusConnection* m_client = nullptr;
};

TEST_F(ControlProgramTest, EveryCommandReachesTheKeyboardTheFilterAndTheStore)
{
    const pid_t pid = StartConnected();
    ToolRun r = Ctl({"--json", "status"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find("\"connected\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"active_profile\":\"Profile 1\""), std::string::npos) << r.out;

    // Profiles: made, listed, renamed, made current, deleted.
    r = Ctl({"profile", "create", "Gaming"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // profile create prints the new profile's id.
    const int gaming = std::stoi(r.out);
    EXPECT_EQ(Ctl({"profile", "create", "Work"}).exit, 0);
    EXPECT_EQ(Ctl({"profile", "rename", "Work", "Office"}).exit, 0);
    r = Ctl({"profile", "list", "--json"});
    EXPECT_NE(r.out.find("{\"id\":" + std::to_string(gaming) + ",\"name\":\"Gaming\",\"active\":false}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Office\""), std::string::npos) << r.out;
    EXPECT_EQ(Ctl({"profile", "delete", "Office"}).exit, 0);
    r = Ctl({"profile", "activate", "Gaming"});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(Ctl({"status"}).out.find("active profile: Gaming"), std::string::npos);

    // A key of the current profile: F1 gives A, and the filter holds F1 back from now on.
    EXPECT_EQ(Ctl({"keys", "assign", "F1", "key", "A"}).exit, 0);
    EXPECT_EQ(Ctl({"keys", "get", "F1"}).out, "key usage=4 name=\"A\"\n");
    std::string held;
    // Presses and releases F1 until the filter answers "held", because the filter picks up the new
    // assignment some time after the call returns.
    ASSERT_TRUE(WaitUntil([&] {
        std::string ignored;
        platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "press " + std::to_string(kF1), held);
        platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "release " + std::to_string(kF1), ignored);
        return held == "held\n";
    }, 10s));
    EXPECT_TRUE(WaitUntil([&] {
        const auto reports = softkeylog::Read(m_inputLog).reports;
        return std::find(reports.begin(), reports.end(), softkeylog::KeyDown(kUsageA)) != reports.end();
    }, 10s)) << "F1 did not type A";

    // Lighting through the command line and through a plain bus call, each to the keyboard.
    r = Ctl({"lighting", "modes"});
    EXPECT_NE(r.out.find("breathing\tBreathing\tbrightness 1-4, speed 1-4, option 0-7"), std::string::npos) << r.out;
    r = Ctl({"lighting", "set", "breathing", "--brightness", "2", "--speed", "3"});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Sent turns stored levels into those the keyboard receives.
    KeyboardShows([](const Keyboard& k) { return k.mode == 2 && k.brightness == Sent(2) && k.speed == Sent(3); });
    ASSERT_EQ(Ctl({"lighting", "set", "static", "--colour", "#00ff00"}).exit, 0);
    KeyboardShows([](const Keyboard& k) { return k.mode == 4 && k.colour == 0x00FF00; });
    r = Ctl({"lighting", "get", "--json"});
    EXPECT_NE(r.out.find("\"mode\":\"static\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"colour\":\"#00ff00\""), std::string::npos) << r.out;
    r = RunTool({"gdbus", "call", "--session", "--dest", kName, "--object-path", kPath, "--method",
                 std::string(kName) + ".SetLighting", "wave", "{'brightness': <4>, 'speed': <1>}"}, m_scratch);
    ASSERT_EQ(r.exit, 0) << r.err;
    KeyboardShows([](const Keyboard& k) { return k.mode == 1 && k.brightness == Sent(4) && k.speed == Sent(1); });
    r = RunTool({"gdbus", "call", "--session", "--dest", kName, "--object-path", kPath, "--method",
                 std::string(kName) + ".ListProfiles"}, m_scratch);
    EXPECT_NE(r.out.find("'Gaming', true"), std::string::npos) << r.out;

    // Per-key colours: Esc blue, then every key white; the per-key mode is current.
    const LayoutKey esc = FindLayoutKey("k2pro_ansi", "Esc");
    ASSERT_GE(esc.keyIndex, 0);
    ASSERT_EQ(Ctl({"keys", "set-colour", "Esc", "#0000ff"}).exit, 0);
    KeyboardShows([&](const Keyboard& k) {
        // Each key takes 8 hex characters in the custom colours, at keyIndex × 8.
        return k.mode == 128 && k.customColours.size() >= size_t(esc.keyIndex + 1) * 8 &&
               k.customColours.substr(size_t(esc.keyIndex) * 8, 8) == "0000ffff";
    });
    r = RunTool({"gdbus", "call", "--session", "--dest", kName, "--object-path", kPath, "--method",
                 std::string(kName) + ".SetAllKeys", "0xffffff"}, m_scratch);
    ASSERT_EQ(r.exit, 0) << r.err;
    KeyboardShows([&](const Keyboard& k) {
        return k.customColours.size() >= size_t(esc.keyIndex + 1) * 8 && k.customColours.substr(size_t(esc.keyIndex) * 8, 8) == "ffffffff";
    });

    // Exchange files: the profile out and in again (the import becomes current), a macro in,
    // listed, played and out again.
    const std::string profileFile = m_scratch / "gaming.xml";
    ASSERT_EQ(Ctl({"profile", "export", "Gaming", profileFile}).exit, 0);
    r = Ctl({"profile", "import", profileFile});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The import prints the new id, and status shows the current profile's id in parentheses.
    const int imported = std::stoi(r.out);
    EXPECT_NE(Ctl({"status"}).out.find("(" + std::to_string(imported) + ")"), std::string::npos);
    ASSERT_TRUE(testenv::WriteFile(m_scratch / "Hello.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro><macroinfo name=\"x\" times=\"1\" type=\"1\" delaytime=\"0\"/>"
        "<macroitems><item desc=\"H\" type=\"2\" value=\"72\" delay_time=\"5\"/><item desc=\"H\" type=\"3\" value=\"72\" delay_time=\"5\"/>"
        "</macroitems></macro>"));
    ASSERT_EQ(Ctl({"macro", "import", m_scratch / "Hello.xml"}).exit, 0);
    // The macro is listed under the file's name, not under the name inside the file.
    EXPECT_NE(Ctl({"macro", "list"}).out.find("\tHello\t2"), std::string::npos);
    EXPECT_EQ(Ctl({"macro", "play", "Hello"}).exit, 0);
    EXPECT_TRUE(WaitUntil([&] {
        const auto reports = softkeylog::Read(m_inputLog).reports;
        return std::find(reports.begin(), reports.end(), softkeylog::KeyDown(0x0B)) != reports.end(); // H
    }, 10s)) << "the macro did not play";
    EXPECT_EQ(Ctl({"macro", "export", "Hello", m_scratch / "out.xml"}).exit, 0);
    EXPECT_TRUE(fs::exists(m_scratch / "out.xml"));

    EXPECT_EQ(Ctl({"show"}).exit, 0);
    EXPECT_EQ(Ctl({"quit"}).exit, 0);
    ASSERT_EQ(WaitExit(pid), 0);
    // With the program gone, the tool answers with exit 3.
    EXPECT_EQ(Ctl({"status"}).exit, 3);

    // The store: Gaming with its key, the imported profile current, every key white.
    keystead::store::DataStore store;
    // The store is opened only after the program has exited.
    ASSERT_TRUE(store.OpenDatabaseFile(fs::path(DatabaseFile()).wstring()));
    std::wstring name;
    EXPECT_TRUE(store.GetProfileName(gaming, name));
    EXPECT_EQ(name, L"Gaming");
    EXPECT_EQ(store.GetActiveProfile(), imported);
    keystead::store::KeyMacroData key;
    EXPECT_TRUE(store.GetKeyAssignment(gaming, 0, kF1, key));
    EXPECT_EQ(key.macro_value, kUsageA);
    std::vector<keystead::store::KeyLightData> colours;
    store.GetKeyLights(keystead::store::DataStore::kCustomLightId, colours);
    ASSERT_FALSE(colours.empty());
    EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), [](auto& c) { return c.key_rgb == 0xFFFFFF; }));
    // 128 is the per-key mode the keyboard showed above.
    EXPECT_EQ(store.GetActiveLightMode(1), 128);
}

// Every refusal names its error, says why, and leaves the store and the keyboard as they were.
TEST_F(ControlProgramTest, BadArgumentsAreRefusedWithNamedErrorsAndStoreNothing)
{
    const pid_t pid = StartConnected();
    // A known lighting state, to compare against after the refusals.
    ASSERT_EQ(Ctl({"lighting", "set", "breathing", "--brightness", "3"}).exit, 0);
    KeyboardShows([](const Keyboard& k) { return k.mode == 2 && k.brightness == Sent(3); });
    const std::string before = Ctl({"--json", "lighting", "get"}).out;
    const std::string profilesBefore = Ctl({"profile", "list"}).out;

    const std::string error = "org.keystead.Keystead1.Error.";
    struct Case {
        const char* method;
        GVariant* args;
        std::string wanted;
    } cases[] = {
        {"SetLighting", g_variant_new_parsed("('breathing', {'brightness': <999>})"), "InvalidArgument"},
        {"SetLighting", g_variant_new_parsed("('breathing', {'brightness': <0>, 'speed': <2>})"), "InvalidArgument"},
        {"SetLighting", g_variant_new_parsed("('static', {'speed': <2>})"), "InvalidArgument"},
        {"SetLighting", g_variant_new_parsed("('wave', {'direction': <'up'>})"), "InvalidArgument"},
        {"SetLighting", g_variant_new_parsed("('breathing', {'sparkle': <1>})"), "InvalidArgument"},
        {"SetLighting", g_variant_new_parsed("('breathing', {'brightness': <'bright'>})"), "InvalidArgument"},
        {"SetLighting", g_variant_new_parsed("('disco', @a{sv} {})"), "NotFound"},
        {"SetKeyColours", g_variant_new_parsed("([(uint32 999, uint32 255)],)"), "NotFound"},
        {"SetKeyColours", g_variant_new_parsed("([(uint32 0, uint32 0x1000000)],)"), "InvalidArgument"},
        {"SetAllKeys", g_variant_new_parsed("(uint32 0x1000000,)"), "InvalidArgument"},
        {"CreateProfile", g_variant_new_parsed("('',)"), "InvalidArgument"},
        {"CreateProfile", g_variant_new_parsed("('Profile 1',)"), "InvalidArgument"},
        {"CreateProfile", g_variant_new("(s)", std::string(11, 'x').c_str()), "InvalidArgument"},
        {"CreateProfile", g_variant_new_parsed("('My BITCH',)"), "InvalidArgument"},
        {"RenameProfile", g_variant_new_parsed("('Profile 1', '混蛋')"), "InvalidArgument"},
        {"RenameProfile", g_variant_new_parsed("('Nobody', 'New')"), "NotFound"},
        {"ActivateProfile", g_variant_new_parsed("('Nobody',)"), "NotFound"},
        {"DeleteProfile", g_variant_new_parsed("('99999',)"), "NotFound"},
        {"ExportProfile", g_variant_new_parsed("('Profile 1', 'relative.xml')"), "InvalidArgument"},
        {"ImportProfile", g_variant_new_parsed("('/nonexistent/profile.xml',)"), "NotFound"},
        {"PlayMacro", g_variant_new_parsed("('Nothing',)"), "NotFound"},
        {"AssignKey", g_variant_new_parsed("(uint32 58, 'teleport', @a{sv} {})"), "InvalidArgument"},
        {"AssignKey", g_variant_new_parsed("(uint32 58, 'key', {'usage': <uint32 900>})"), "InvalidArgument"},
        {"AssignKey", g_variant_new_parsed("(uint32 58, 'macro', {'macro': <'Nothing'>})"), "NotFound"},
        {"AssignKey", g_variant_new_parsed("(uint32 1000, 'disabled', @a{sv} {})"), "NotFound"},
        {"GetKeyAssignment", g_variant_new_parsed("(uint32 1000,)"), "NotFound"},
    };
    for (Case& c : cases) {
        BusReply reply;
        // The call takes ownership of each floating GVariant, so the array needs no freeing.
        Call(m_client, c.method, c.args, reply);
        // The full error name is compared, not just its last part.
        EXPECT_EQ(reply.error, error + c.wanted) << c.method << " " << reply.message;
        EXPECT_FALSE(reply.message.empty()) << c.method;
    }
    // The refusals changed neither the lighting nor the profile list.
    EXPECT_EQ(Ctl({"--json", "lighting", "get"}).out, before);
    EXPECT_EQ(Ctl({"profile", "list"}).out, profilesBefore);

    // keystead-ctl: refused (1) with the program's message, a bad command line (2).
    ToolRun r = Ctl({"lighting", "set", "breathing", "--brightness", "999"});
    // Exit codes: 1 for a refusal by the program, 2 for a bad command line, 0 for help.
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("brightness must be 1 to 4"), std::string::npos) << r.err;
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"lighting", "set"}, {"lighting", "set", "breathing", "--brightness", "x"}, {"lighting", "set", "wave", "--sparkle", "1"},
             {"keys", "set-colour", "Esc", "blue"}, {"profile"}, {"fly"}, {}})
        EXPECT_EQ(Ctl(bad).exit, 2) << (bad.empty() ? "" : bad[0]);
    EXPECT_EQ(Ctl({"lighting", "set", "--help"}).exit, 0);

    // The 201st profile.
    for (int n = 4; n <= 200; ++n) {
        BusReply reply;
        Call(m_client, "CreateProfile", g_variant_new("(s)", ("P" + std::to_string(n)).c_str()), reply);
        ASSERT_EQ(reply.error, "") << n << " " << reply.message;
    }
    BusReply full;
    Call(m_client, "CreateProfile", g_variant_new_parsed("('Extra',)"), full);
    EXPECT_EQ(full.error, error + "LimitReached");
    const std::string file = m_scratch / "p.xml";
    ASSERT_EQ(Ctl({"profile", "export", "Profile 1", file}).exit, 0);
    BusReply import;
    Call(m_client, "ImportProfile", g_variant_new("(s)", file.c_str()), import);
    EXPECT_EQ(import.error, error + "LimitReached");

    // Without a keyboard the lighting cannot be changed.
    std::string reply;
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "unplug", reply));
    // Waits until the program itself reports the unplugging, so the calls below meet a
    // disconnected keyboard.
    ASSERT_TRUE(WaitUntil([&] { return Ctl({"--json", "status"}).out.find("\"connected\":false") != std::string::npos; }));
    for (auto* args : {g_variant_new_parsed("('wave', @a{sv} {})")}) {
        BusReply refused;
        Call(m_client, "SetLighting", args, refused);
        EXPECT_EQ(refused.error, error + "NotConnected");
    }
    BusReply keys;
    Call(m_client, "SetAllKeys", g_variant_new_parsed("(uint32 255,)"), keys);
    EXPECT_EQ(keys.error, error + "NotConnected");
    EXPECT_EQ(Ctl({"lighting", "set", "wave"}).exit, 1);

    EXPECT_EQ(Ctl({"quit"}).exit, 0);
    EXPECT_EQ(WaitExit(pid), 0);
}

TEST_F(ControlProgramTest, TheMonitorSeesEverySignal)
{
    const pid_t pid = StartConnected();
    const std::string out = m_scratch / "monitor.out", err = m_scratch / "monitor.err";
    std::vector<char*> argv;
    const std::string ctl = std::string(KEYSTEAD_PROGRAM_DIR) + "/keystead-ctl";
    std::vector<std::string> args = {ctl, "monitor"};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t monitor = -1;
    // posix_spawn does no PATH search, so the full path is given.
    ASSERT_EQ(::posix_spawn(&monitor, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Added to m_started, so TearDown handles the monitor even when the test ends early.
    m_started.push_back(monitor);
    // No signal is caused before the monitor reports that it is watching, or early signals would
    // be missed.
    ASSERT_TRUE(WaitUntil([&] { return testenv::ReadFile(err).value_or("").find("watching") != std::string::npos; }));

    ASSERT_EQ(Ctl({"profile", "create", "Gaming"}).exit, 0);
    ASSERT_EQ(Ctl({"profile", "activate", "Gaming"}).exit, 0);
    ASSERT_EQ(Ctl({"lighting", "set", "breathing", "--brightness", "1"}).exit, 0);
    ASSERT_EQ(Ctl({"keys", "assign", "F1", "disabled"}).exit, 0);
    std::string reply;
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "unplug", reply));
    const auto seen = [&](const std::string& line) {
        // The newline makes each expected line match up to its end.
        return WaitUntil([&] { return testenv::ReadFile(out).value_or("").find(line + "\n") != std::string::npos; }, 30s);
    };
    // 4 is the id expected for Gaming.
    EXPECT_TRUE(seen("ProfileChanged 4 \"Gaming\"")) << testenv::ReadFile(out).value_or("");
    EXPECT_TRUE(seen("LightingChanged \"breathing\""));
    EXPECT_TRUE(seen("AssignmentsChanged 4"));
    EXPECT_TRUE(seen("ConnectionChanged false -1"));
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "plug 0", reply));
    EXPECT_TRUE(seen("ConnectionChanged true 0"));

    ::kill(monitor, SIGTERM);
    // A monitor stopped with SIGTERM must exit with 0.
    EXPECT_EQ(WaitExit(monitor, 10s), 0);
    EXPECT_EQ(Ctl({"quit"}).exit, 0);
    EXPECT_EQ(WaitExit(pid), 0);
}

// Twenty clients switch profiles and lighting as fast as they can while a held-back key is
// pressed on the filter: the program stays, no injected key stays down, and after one last
// call from each client in turn the keyboard and the profile are those of the last call.
TEST_F(ControlProgramTest, ParallelClientsLeaveTheLastCallInEffect)
{
    const pid_t pid = StartConnected();
    ASSERT_EQ(Ctl({"profile", "create", "Gaming"}).exit, 0);
    ASSERT_EQ(Ctl({"profile", "activate", "Gaming"}).exit, 0);
    ASSERT_EQ(Ctl({"keys", "assign", "F1", "key", "A"}).exit, 0); // only Gaming holds F1 back

    constexpr int kClients = 20;
    const auto until = std::chrono::steady_clock::now() + 10s;
    std::atomic<int> failures{0}, calls{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            // Each client has its own bus connection.
            GDBusConnection* bus = m_bus.Connect();
            for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
                BusReply profile, light;
                // Clients differ in parity from one another, so opposite profile and lighting
                // requests overlap.
                Call(bus, "ActivateProfile", g_variant_new("(s)", (n + c) % 2 ? "Gaming" : "Profile 1"), profile);
                Call(bus, "SetLighting",
                     g_variant_new_parsed("(%s, {'brightness': <%i>})", (n + c) % 3 ? "breathing" : "wave", 1 + (n + c) % 4), light);
                failures += !profile.error.empty() + !light.error.empty();
                calls += 2;
            }
            g_object_unref(bus);
        });
    std::string ignored;
    // Meanwhile F1 is pressed and released on the filter, where it is held back only while Gaming
    // is current.
    while (std::chrono::steady_clock::now() < until) {
        platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "press " + std::to_string(kF1), ignored);
        platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "release " + std::to_string(kF1), ignored);
    }
    for (auto& t : clients)
        t.join();
    // No call may fail, even while requests overlap.
    EXPECT_EQ(failures, 0) << "of " << calls << " calls";
    ASSERT_TRUE(Running(pid));

    // One last call from each client in turn: the last one's wins.
    for (int c = 0; c < kClients; ++c) {
        BusReply profile, light;
        Call(m_client, "ActivateProfile", g_variant_new("(s)", c % 2 ? "Gaming" : "Profile 1"), profile);
        Call(m_client, "SetLighting", g_variant_new_parsed("(%s, {'brightness': <%i>, 'speed': <%i>})",
                                                          c == kClients - 1 ? "breathing" : "wave", 1 + c % 4, 1 + c % 3),
             light);
        ASSERT_EQ(profile.error + light.error, "");
    }
    KeyboardShows([](const Keyboard& k) { return k.mode == 2 && k.brightness == Sent(1 + 19 % 4) && k.speed == Sent(1 + 19 % 3); });
    EXPECT_NE(Ctl({"status"}).out.find("active profile: Gaming"), std::string::npos);

    // Nothing injected stays down: the last keyboard report releases every key.
    std::string last;
    // Keeps the last report with the "0501" prefix and waits until it is the release report.
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& report : softkeylog::Read(m_inputLog).reports)
            if (report.rfind("0501", 0) == 0)
                last = report;
        return last == softkeylog::Released(1);
    }, 10s)) << "last keyboard report " << last;

    EXPECT_EQ(Ctl({"quit"}).exit, 0);
    EXPECT_EQ(WaitExit(pid), 0);
}

} // namespace
