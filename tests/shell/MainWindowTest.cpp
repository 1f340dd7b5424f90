// The program's main window as a real process on the simulated keyboard: what it shows is
// followed through its UI log, input arrives as posted mouse messages through the instance
// channel, as another program could post them to the window.
#include "platform/sim/SimulatedKeyboardControl.h"
#include "base/AppPaths.h"
#include "desktop/SessionBus.h"
#include "keycodes/KeyFunction.h"
#include "keys/CustomKeyDlg.h"
#include "keys/KeyPage.h"
#include "shell/ShellIds.h"
#include "store/DataStore.h"
#include "support/FilterKeys.h"
#include "support/RunningWindow.h"
#include "support/ScopedDeviceName.h"
#include "support/SoftKeyLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using keystead::base::GetUserDataDir;
using keystead::store::DataStore;
using keystead::store::KeyMacroData;
namespace InstanceMessages = keystead::shell::InstanceMessages;

namespace KeyKind = keystead::keycodes::KeyKind;
namespace Ids = keystead::shell::Ids;
using keystead::keys::CustomKeyDlg;
using keystead::keys::KeyPage;

namespace {

using namespace programrig;

constexpr const char* kModel =
    "<keyboard name=\"Win K\" device_type=\"201\" device_info=\"k2pro_ansi\"><mode value=\"0\" desc=\"USB\" vid=\"1209\" "
    "pid=\"4B01\" product_name=\"Win K\" hid_interface=\"HID#VID_1209&amp;PID_4B01&amp;MI_02\"/></keyboard>";
constexpr const char* kDevice = "Window Board";
constexpr unsigned kFirstPromptButton = 33; // of a question with two buttons

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"language", "layouts"})
            fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / folder, m_program.Path(folder), fs::copy_options::recursive);
    }

    pid_t Start()
    {
        m_window.SkipWrittenLines(); // what earlier runs wrote is not this run's
        const pid_t pid = Spawn({m_program.Path("keystead")});
        EXPECT_GT(pid, 0);
        m_started.push_back(pid);
        return pid;
    }

    // A failed test leaves no program behind.
    void TearDown() override
    {
        for (const pid_t pid : m_started)
            if (pid > 0 && Running(pid)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }

    bool WaitForLine(const std::string& prefix, pid_t pid, std::chrono::milliseconds within = 60s)
    {
        return m_window.WaitForLine(prefix, pid, within);
    }
    bool Post(const std::vector<platform::ChannelMessage>& messages) const { return m_window.Post(messages); }
    bool ClickOn(unsigned id, long long item = 0) const { return m_window.ClickOn(id, item); }
    bool RequestExit() const { return m_window.RequestExit(); }

    void WriteExitMode(const std::string& mode)
    {
        fs::create_directories(m_user.ConfigHome() + "/" + kDevice);
        testenv::WriteFile(m_user.ConfigHome() + "/" + kDevice + "/settings.ini", "LCID=1033\nexit_mode=" + mode + "\n");
    }

    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_video{"SDL_VIDEODRIVER", "offscreen"};
    testenv::ScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}; // no notification area
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    testenv::ScopedEnv m_inputLog{"KEYSTEAD_INPUT_LOG", m_user.Root() / "input.log"};
    testenv::ScopedEnv m_filterLog{"KEYSTEAD_FILTER_LOG", m_user.Root() / "filter.log"};
    std::string m_uiLog = m_user.Root() / "ui.log";
    testenv::ScopedEnv m_uiLogEnv{"KEYSTEAD_UI_LOG", m_uiLog};
    ProgramFolder m_program{kDevice, kModel};
    RunningWindow m_window{kDevice, m_uiLog};
    std::vector<pid_t> m_started;
};

TEST_F(MainWindowTest, FollowsTheSimulatedKeyboardAndEndsThroughTheExitRoutine)
{
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("status 60", pid));
    ASSERT_TRUE(WaitForLine("tab 1 Keys", pid)) << "the key page follows the connection";

    std::string reply;
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "unplug", reply));
    ASSERT_TRUE(WaitForLine("status 61", pid));
    ASSERT_TRUE(WaitForLine("tab 0", pid));
    ASSERT_TRUE(platform::SendSimulatorCommand(platform::SimulatorControlPath(), "plug 0", reply));
    ASSERT_TRUE(WaitForLine("status 60", pid));
    ASSERT_TRUE(WaitForLine("tab 1 Keys", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid)) << "the pages were not reloaded after the connection";

    ASSERT_TRUE(m_window.SelectTab(2, "tab 2 Macros", pid));
    // The settings item, pinned to the strip's bottom.
    EXPECT_TRUE(m_window.SelectTab(4, "tab 4 Settings", pid));

    const pid_t second = Start();
    EXPECT_EQ(WaitExit(second), 0);
    EXPECT_TRUE(WaitForLine("shown", pid)) << "a second start raises the window";

    ASSERT_TRUE(RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_TRUE(WaitForLine("exit", pid));
    const auto filter = softkeylog::Read(m_user.Root() / "filter.log");
    ASSERT_FALSE(filter.controls.empty());
    EXPECT_EQ(filter.controls.back(), softkeylog::kEmptyTable);
}

TEST_F(MainWindowTest, CloseButtonFollowsTheStoredExitMode)
{
    {
        WriteExitMode("2");
        const pid_t pid = Start();
        ASSERT_TRUE(m_window.WaitUntilReady(pid));
        ASSERT_TRUE(ClickOn(Ids::Close));
        ASSERT_TRUE(WaitForLine("exit", pid));
        EXPECT_EQ(WaitExit(pid), 0);
    }
    {
        WriteExitMode("1"); // to the tray; without a notification area the window is minimised
        const pid_t pid = Start();
        ASSERT_TRUE(WaitForLine("tray missing", pid));
        ASSERT_TRUE(m_window.WaitUntilReady(pid));
        ASSERT_TRUE(ClickOn(Ids::Close));
        ASSERT_TRUE(WaitForLine("minimised", pid));
        EXPECT_TRUE(Running(pid));
        ASSERT_TRUE(RequestExit());
        EXPECT_EQ(WaitExit(pid), 0);
    }
    {
        WriteExitMode("0"); // never chosen: the question comes first
        const pid_t pid = Start();
        ASSERT_TRUE(m_window.WaitUntilReady(pid));
        ASSERT_TRUE(ClickOn(Ids::Close));
        ASSERT_TRUE(WaitForLine("prompt CloseWindowTipDlg", pid));
        ASSERT_TRUE(RequestExit()); // closes the open question and ends the program
        EXPECT_EQ(WaitExit(pid), 0);
        EXPECT_TRUE(WaitForLine("exit", pid));
    }
}

TEST_F(MainWindowTest, LanguageRequestReappliesTheTextsOfTheLanguageFile)
{
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("tab 1 Keys", pid));
    // The language file changes under the running program; the request shows the new texts.
    const std::string file = m_program.Path("language") + "/1033.lan";
    std::string text = testenv::ReadFile(file).value_or("");
    const auto at = text.find("\n51=Keys\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 9, "\n51=Key assignment\n");
    testenv::WriteFile(file, text);
    ASSERT_TRUE(Post({{InstanceMessages::kApplyLanguage, 0, 0}}));
    EXPECT_TRUE(WaitForLine("language 1033 Key assignment", pid));
    ASSERT_TRUE(RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// Another program asks the running one to carry out a key data row: the web address goes to the
// desktop's opener with "www." in front, the text is pasted with Ctrl+V through the virtual
// keyboard, and an id the store does not hold does nothing.
TEST_F(MainWindowTest, KeyDataRequestRunsTheRowsFunction)
{
    int address = 0, text = 0;
    {
        testenv::ScopedDeviceName name(L"Window Board");
        DataStore store;
        ASSERT_TRUE(store.OpenDeviceDatabase(GetUserDataDir(), L"Win K"));
        address = store.AddKeyOtherData(L"example.org", L"", KeyKind::WebAddress);
        text = store.AddKeyOtherData(L"hello", L"", KeyKind::TypeText);
        ASSERT_GT(address, 0);
        ASSERT_GT(text, 0);
    }
    // The desktop's opener, found along PATH, writes down what it was given.
    const std::string bin = m_user.Root() / "bin", opened = m_user.Root() / "opened";
    fs::create_directories(bin);
    testenv::WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const char* systemPath = std::getenv("PATH");
    testenv::ScopedEnv path{"PATH", bin + ":" + (systemPath ? systemPath : "/usr/bin:/bin")};

    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("status 60", pid));
    const unsigned runKeyData = InstanceMessages::kRunKeyData;
    ASSERT_TRUE(Post({{runKeyData, 0, 9999}, {runKeyData, 0, -1}, {runKeyData, 0, address}, {runKeyData, 0, text}}));

    const std::string ctrlV = softkeylog::KeysDown({0xE0, 0x19});
    const auto end = std::chrono::steady_clock::now() + 60s;
    bool pasted = false;
    while (!pasted && std::chrono::steady_clock::now() < end && Running(pid)) {
        const auto reports = softkeylog::Read(m_user.Root() / "input.log").reports;
        pasted = std::find(reports.begin(), reports.end(), ctrlV) != reports.end();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(pasted) << "Ctrl+V through the virtual keyboard";
    // The opener runs detached; the paste came after it was started.
    while (testenv::ReadFile(opened).value_or("").empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(testenv::ReadFile(opened).value_or(""), "http://www.example.org\n");

    ASSERT_TRUE(RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// The key page in the running program: an assignment reaches the software key table at once; a
// deleted profile makes the one before it current and uploads its keys to the keyboard.
TEST_F(MainWindowTest, KeyPageChangesReachTheKeyTableAndTheKeyboard)
{
    const int q = FindLayoutKey("k2pro_ansi", "Q").code; // of the model the program starts on
    constexpr int kZ = 0x1D;                              // Z among the picker's functions
    ASSERT_GT(q, 0);
    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("tab 1 Keys", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_FALSE(KeyHeld(q));

    // Q on the keyboard picture, then Z in the function picker below it.
    ASSERT_TRUE(ClickOn(KeyPage::kPicture, q));
    ASSERT_TRUE(ClickOn(KeyPage::kPicker, kZ));
    ASSERT_TRUE(WaitUntil([&] { return KeyHeld(q); })) << "the assignment did not reach the key table";
    const auto input = softkeylog::Read(m_user.Root() / "input.log");
    EXPECT_NE(std::find(input.reports.begin(), input.reports.end(), softkeylog::KeyDown(kZ)), input.reports.end())
        << "Q did not type Z";

    // Profile 2 (the list's item data is the profile id) has no assignments.
    ASSERT_TRUE(ClickOn(KeyPage::kProfileList, 2));
    ASSERT_TRUE(WaitUntil([&] { return !KeyHeld(q); }));

    // Delete it and confirm: profile 1 is current again, in the key table and on the keyboard.
    ASSERT_TRUE(ClickOn(KeyPage::kDeleteProfile));
    ASSERT_TRUE(WaitForLine("prompt MessageBox", pid));
    ASSERT_TRUE(ClickOn(kFirstPromptButton));
    ASSERT_TRUE(WaitForLine("prompt WaitDlg", pid)) << "no upload was queued";
    std::string state;
    EXPECT_TRUE(WaitUntil([&state] {
        return platform::SendSimulatorCommand(platform::SimulatorControlPath(), "state", state) &&
               state.find("function slots 1:20=29\n") != std::string::npos;
    })) << state;
    EXPECT_TRUE(KeyHeld(q));

    ASSERT_TRUE(RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// Whether the filter's last key table holds the key back (its 4-byte entry: code, 7, 2).
bool TableHolds(const std::string& filterLog, int usage)
{
    const auto controls = softkeylog::Read(filterLog).controls;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if (it->rfind("22a000 ", 0) != 0 || it->size() != 7 + 2048)
            continue;
        char entry[9];
        std::snprintf(entry, sizeof entry, "%02x%02x0702", usage & 0xFF, usage >> 8);
        for (size_t at = 7; at < it->size(); at += 8)
            if (it->compare(at, 8, entry) == 0)
                return true;
        return false;
    }
    return false;
}

// Keys given a program and a profile switch through the key menu's commands and the custom key
// dialog of the running program: pressed on the simulated keyboard, the program file runs by
// itself (not through the desktop's opener) and the profile switch makes profile 2 current in
// the key table and in the store, as a click in the profile list does.
TEST_F(MainWindowTest, KeysSetUpInTheDialogLaunchAProgramAndSwitchProfile)
{
    constexpr int kQ = 0x14, kW = 0x1A, kE = 0x08, kZ = 0x1D;
    {
        testenv::ScopedDeviceName name(L"Window Board");
        DataStore store;
        ASSERT_TRUE(store.OpenDeviceDatabase(GetUserDataDir(), L"Win K"));
        KeyMacroData w; // profile 2 (the second of the three a fresh store gets): W types Z
        w.profile = 2;
        w.key_code = kW;
        w.macro_type = KeyKind::Key;
        w.macro_value = kZ;
        ASSERT_GT(store.SaveKeyAssignment(w), 0);
    }
    const std::string bin = m_user.Root() / "bin", opened = m_user.Root() / "opened", ran = m_user.Root() / "ran";
    const std::string program = m_user.Root() / "tool";
    fs::create_directories(bin);
    testenv::WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    testenv::WriteFile(program, "#!/bin/sh\necho ran >> '" + ran + "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    fs::permissions(program, fs::perms::owner_all);
    const char* systemPath = std::getenv("PATH");
    testenv::ScopedEnv path{"PATH", bin + ":" + (systemPath ? systemPath : "/usr/bin:/bin")};
    testenv::WriteFile(m_user.Root() / "answers", program + "\n");
    testenv::ScopedEnv answers{"KEYSTEAD_FILE_DIALOG_ANSWERS", m_user.Root() / "answers"};
    const std::string filterLog = m_user.Root() / "filter.log";

    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("tab 1 Keys", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));

    // A key of the picture, then the key menu's command opens the dialog.
    const auto assign = [&](int key, int command, const std::function<void()>& inDialog) {
        EXPECT_TRUE(ClickOn(KeyPage::kPicture, key));
        EXPECT_TRUE(Post({{KeyPage::kKeyMenuMessage, 0, command}}));
        ASSERT_TRUE(WaitForLine("prompt CustomKeyDlg", pid));
        inDialog();
        EXPECT_TRUE(ClickOn(CustomKeyDlg::kConfirm));
    };
    assign(kE, KeyPage::kLaunchCommand, [&] { EXPECT_TRUE(ClickOn(CustomKeyDlg::kOpenFile)); });
    ASSERT_TRUE(WaitUntil([&] { return TableHolds(filterLog, kE); })) << "the launch key is not in the key table";
    EXPECT_TRUE(KeyHeld(kE));
    EXPECT_TRUE(WaitUntil([&] { return testenv::ReadFile(ran).value_or("") == "ran\n"; })) << "the program did not run";

    assign(kQ, KeyPage::kProfileCommand, [] {});
    ASSERT_TRUE(WaitUntil([&] { return TableHolds(filterLog, kQ); })) << "the switch key is not in the key table";
    EXPECT_TRUE(KeyHeld(kQ));
    EXPECT_TRUE(WaitForLine("profile 2", pid));
    EXPECT_TRUE(WaitUntil([&] { return TableHolds(filterLog, kW) && !TableHolds(filterLog, kQ); }));

    ASSERT_TRUE(RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_FALSE(testenv::ReadFile(opened).has_value()) << "nothing went to the desktop's opener";
    testenv::ScopedDeviceName name(L"Window Board");
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(GetUserDataDir(), L"Win K"));
    EXPECT_EQ(store.GetActiveProfile(), 2) << "the switch is remembered as a click in the list is";
}

// Without the virtual device the driver is installed first (through pkexec unless the program
// runs as root); when that does not bring the device the error is shown and the program ends.
TEST_F(MainWindowTest, MissingVirtualDeviceIsInstalledBeforeTheDriverError)
{
    testenv::ScopedEnv missing{"KEYSTEAD_VIRTUAL_DEVICE", "missing"};
    const std::string bin = m_user.Root() / "bin", driver = m_program.Path("driver"), ran = m_user.Root() / "driver.log";
    fs::create_directories(bin);
    fs::create_directories(driver);
    testenv::WriteFile(bin + "/pkexec", "#!/bin/sh\nexec \"$@\"\n");
    fs::permissions(bin + "/pkexec", fs::perms::owner_all);
    testenv::WriteFile(driver + "/keystead-driver.sh", "echo \"$@\" >> '" + ran + "'\n");
    testenv::WriteFile(driver + "/keystead-input.rules", "");
    const char* systemPath = std::getenv("PATH");
    testenv::ScopedEnv path{"PATH", bin + ":" + (systemPath ? systemPath : "/usr/bin:/bin")};

    const pid_t pid = Start();
    ASSERT_TRUE(WaitForLine("prompt MessageBox", pid));
    EXPECT_EQ(testenv::ReadFile(ran).value_or(""), "install " + driver + "/keystead-input.rules 1209:4B01\n");
    ASSERT_TRUE(RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// Reads a property of the program's tray item as a notification area does.
GVariant* TrayProperty(GDBusConnection* host, const std::string& item, const char* name)
{
    GVariant* reply = g_dbus_connection_call_sync(host, item.c_str(), "/StatusNotifierItem",
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (!reply)
        return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

bool CallTray(GDBusConnection* host, const std::string& item, const char* path, const char* iface, const char* method,
    GVariant* args, GVariant** out = nullptr)
{
    GVariant* reply = g_dbus_connection_call_sync(host, item.c_str(), path, iface, method, args, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (reply && out)
        *out = reply;
    else if (reply)
        g_variant_unref(reply);
    return reply != nullptr;
}

// With a notification area on the session bus: the icon is the device's, with its name as the
// tip and a real picture; a click shows the hidden window, and the menu's two items ask for the
// close behaviour and end the program.
TEST_F(MainWindowTest, TrayIconShowsTheWindowAndItsMenuWorks)
{
    testbus::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    testbus::Waiter waiter;
    std::string item;
    testbus::ThreadService watcher(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        R"(<node><interface name="org.kde.StatusNotifierWatcher">
             <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
           </interface></node>)",
        [&](GDBusConnection*, const std::string&, GVariant* parameters, GDBusMethodInvocation* invocation) {
            const gchar* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            const std::string name = service;
            waiter.Notify([&] { item = name; });
            g_dbus_method_invocation_return_value(invocation, nullptr);
        });
    WriteExitMode("1");
    fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / "skins", m_program.Path("skins"), fs::copy_options::recursive);
    const pid_t pid = Start();
    // A failed check leaves no program behind.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> stop(&pid, [](const pid_t* p) {
        if (Running(*p)) {
            ::kill(*p, SIGKILL);
            WaitExit(*p);
        }
    });
    ASSERT_TRUE(WaitForLine("tray shown", pid));
    ASSERT_TRUE(waiter.WaitFor([&] { return !item.empty(); }));
    GDBusConnection* host = bus.Connect();
    ASSERT_NE(host, nullptr);

    GVariant* tip = TrayProperty(host, item, "ToolTip");
    ASSERT_NE(tip, nullptr);
    const gchar* title = nullptr;
    g_variant_get_child(tip, 2, "&s", &title);
    EXPECT_STREQ(title, kDevice);
    g_variant_unref(tip);
    GVariant* pixmaps = TrayProperty(host, item, "IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    g_variant_get_child(pixmaps, 0, "(ii@ay)", &w, &h, &bytes);
    gsize n = 0;
    const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &n, 1));
    EXPECT_GE(w, 16);
    EXPECT_GE(h, 16);
    ASSERT_EQ(n, size_t(w) * size_t(h) * 4);
    size_t opaque = 0;
    for (size_t i = 0; i < n; i += 4)
        opaque += argb[i] > 0x80 ? 1 : 0;
    EXPECT_GT(opaque, n / 4 / 10) << "a picture, not an empty square";
    g_variant_unref(bytes);
    g_variant_unref(pixmaps);

    // Closing hides the window in the tray; a click on the icon brings it back.
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_TRUE(ClickOn(Ids::Close));
    ASSERT_TRUE(WaitForLine("hidden", pid));
    ASSERT_TRUE(CallTray(host, item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
        g_variant_new("(ii)", 10, 10)));
    EXPECT_TRUE(WaitForLine("shown", pid));

    GVariant* layout = nullptr;
    ASSERT_TRUE(CallTray(host, item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
        g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), &layout));
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    EXPECT_EQ(g_variant_n_children(children), 2u);
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(layout);
    // The first item asks for the close behaviour, the second ends the program.
    for (const int entry : {1, 2})
        ASSERT_TRUE(CallTray(host, item, "/MenuBar", "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", entry, "clicked", g_variant_new_string(""), 0u)));
    EXPECT_TRUE(WaitForLine("prompt CloseWindowTipDlg", pid));
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_TRUE(WaitForLine("exit", pid));
    g_object_unref(host);
}

} // namespace
