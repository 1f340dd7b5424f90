// The program's dialogs opened and closed round after round on a real X server, plain and under
// a window manager, while two other programs keep posting messages to the window: each post
// wakes the window thread from its wait, and a wake must never name a dialog window that is
// being destroyed (the X server refuses such a request, and Xlib's default answer ends the
// process). The program is still running and answers at the end.
#include "keys/CustomKeyDlg.h"
#include "keys/KeyPage.h"
#include "lighting/LightingPage.h"
#include "shell/ShellIds.h"
#include "support/RunningWindow.h"

#include <gtest/gtest.h>

// After gtest: X11's macros clash with its names.
#include "screen/VirtualScreen.h"

using keystead::keys::CustomKeyDlg;
using keystead::keys::KeyPage;
using keystead::lighting::LightingPage;
namespace Ids = keystead::shell::Ids;
namespace InstanceMessages = keystead::shell::InstanceMessages;

namespace {

using namespace programrig;

constexpr const char* kModel =
    "<keyboard name=\"Round K\" device_type=\"201\" device_info=\"k2pro_ansi\"><mode value=\"0\" desc=\"USB\" vid=\"1209\" "
    "pid=\"4B01\" product_name=\"Round K\" hid_interface=\"HID#VID_1209&amp;PID_4B01&amp;MI_02\"/></keyboard>";
constexpr const char* kDevice = "Round Board";
// Rounds of each dialog: every round passes all of them, and a round takes seconds on a loaded
// machine with the sanitizers.
constexpr int kRounds = 4;
constexpr unsigned kFirstButton = 33, kSecondButton = 34; // of a prompt

// Whether the display has a window manager (it owns the WM_S0 selection).
bool HasWindowManager()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool owned = XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != 0;
    XCloseDisplay(display);
    return owned;
}

class DialogRoundsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_screen.Ready()) << "Xvfb did not start";
        for (const char* folder : {"language", "layouts"})
            fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / folder, m_program.Path(folder), fs::copy_options::recursive);
        if (GetParam()) {
            const testenv::ScopedEnv home{"HOME", m_user.Root().Path()};
            m_windowManager = testenv::SpawnChild({"openbox", "--sm-disable"}, -1, true);
            ASSERT_GT(m_windowManager, 0);
            ASSERT_TRUE(WaitUntil(HasWindowManager)) << "openbox did not take the screen";
        }
    }
    void TearDown() override
    {
        for (const pid_t pid : m_started)
            if (pid > 0 && Running(pid)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        if (m_windowManager > 0) {
            ::kill(m_windowManager, SIGTERM);
            testenv::WaitForExit(m_windowManager);
        }
    }

    pid_t Start(const std::vector<std::string>& args)
    {
        const pid_t pid = Spawn(args);
        EXPECT_GT(pid, 0);
        m_started.push_back(pid);
        return pid;
    }
    // Another program that posts a message the window ignores, again and again, until no
    // instance answers.
    void StartPoster()
    {
        Start({"/bin/sh", "-c", "while \"$0\" --send WM_APP+99 >/dev/null 2>&1; do :; done", m_program.Path("keystead-send")});
    }
    void WriteExitMode(const std::string& mode)
    {
        fs::create_directories(m_user.ConfigHome() + "/" + kDevice);
        testenv::WriteFile(m_user.ConfigHome() + "/" + kDevice + "/settings.ini", "LCID=1033\nexit_mode=" + mode + "\n");
    }
    // One prompt opened by `open`, used by `use`, closed by a click on `closer`.
    bool Round(const std::function<bool()>& open, const std::string& name, const std::function<bool()>& use,
        unsigned closer, pid_t pid)
    {
        return open() && m_window.WaitForLine("prompt " + name, pid) && use() && m_window.ClickOn(closer) &&
               m_window.WaitForLine("closed " + name, pid);
    }

    screentest::VirtualScreen m_screen;
    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_video{"SDL_VIDEODRIVER", "x11"};
    testenv::ScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}; // no notification area
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    std::string m_uiLog = m_user.Root() / "ui.log";
    testenv::ScopedEnv m_uiLogEnv{"KEYSTEAD_UI_LOG", m_uiLog};
    ProgramFolder m_program{kDevice, kModel};
    RunningWindow m_window{kDevice, m_uiLog};
    pid_t m_windowManager = -1;
    std::vector<pid_t> m_started;
};

} // namespace

TEST_P(DialogRoundsTest, EveryDialogOpensAndClosesWhileOtherProgramsPost)
{
    const int key = FindLayoutKey("k2pro_ansi", "Q").code;
    ASSERT_GT(key, 0);
    WriteExitMode("0");
    const pid_t pid = Start({m_program.Path("keystead")});
    ASSERT_TRUE(m_window.WaitForLine("tab 1 Keys", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    StartPoster();
    StartPoster();
    ASSERT_TRUE(m_window.ClickOn(KeyPage::kPicture, key));
    const auto nothing = [] { return true; };

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The custom key dialog with its drop-down list open: the click on the dialog's close
        // button closes the list first.
        ASSERT_TRUE(Round([&] { return m_window.Post({{KeyPage::kKeyMenuMessage, 0, KeyPage::kShortcutCommand}}); },
            "CustomKeyDlg", [&] { return m_window.ClickOn(CustomKeyDlg::kValueList); }, CustomKeyDlg::kClose, pid))
            << "custom key dialog";
        // A question, declined.
        ASSERT_TRUE(Round([&] { return m_window.ClickOn(KeyPage::kDeleteProfile); }, "MessageBox", nothing, kSecondButton, pid))
            << "message box";
        // The close question; its answer minimises the window, which is raised again.
        ASSERT_TRUE(Round([&] { return m_window.ClickOn(Ids::Close); }, "CloseWindowTipDlg", nothing, kFirstButton, pid))
            << "close question";
        ASSERT_TRUE(m_window.WaitForLine("minimised", pid));
        WriteExitMode("0"); // asked again next time
        ASSERT_TRUE(m_window.Post({{InstanceMessages::kRaiseWindow, 0, 0}}));
        ASSERT_TRUE(m_window.WaitForLine("shown", pid));
    }
    // The wait dialog comes with each change of the lighting mode and ends with its upload.
    ASSERT_TRUE(m_window.SelectTab(3, "tab 3 Lighting", pid));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(m_window.ClickOn(LightingPage::kModeList, round % 2 ? 2 : 4));
        ASSERT_TRUE(m_window.WaitForLine("prompt WaitDlg", pid));
        ASSERT_TRUE(m_window.WaitForLine("closed WaitDlg", pid));
    }

    EXPECT_TRUE(Running(pid));
    ASSERT_TRUE(m_window.RequestExit()) << "the program no longer answers";
    EXPECT_EQ(WaitExit(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DialogRoundsTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "PlainXvfb"; });
