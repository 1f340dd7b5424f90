// The shipped program with the simulated devices: however a termination signal ends it, nothing
// stays pressed and the filter's key table is empty.
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedKeyboardControl.h"
#include "store/DataStore.h"
#include "support/ProgramRig.h"
#include "support/SoftKeyLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;

namespace {

using namespace programrig;

constexpr const char* kModel =
    "<keyboard name=\"Keys K\" device_type=\"201\" device_info=\"k\"><mode value=\"0\" desc=\"USB\" vid=\"1209\" "
    "pid=\"4B01\" product_name=\"Keys K\" hid_interface=\"HID#VID_1209&amp;PID_4B01&amp;MI_02\"/></keyboard>";

std::wstring Wide(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

class ProgramSignalTest : public ::testing::TestWithParam<int> {
protected:
    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    testenv::ScopedEnv m_control{"KEYSTEAD_DEVICE_CONTROL", std::nullopt};
    testenv::ScopedEnv m_filterControl{"KEYSTEAD_FILTER_CONTROL", std::nullopt};
    testenv::ScopedEnv m_inputLog{"KEYSTEAD_INPUT_LOG", m_user.Root() / "input.log"};
    testenv::ScopedEnv m_filterLog{"KEYSTEAD_FILTER_LOG", m_user.Root() / "filter.log"};
};

// F1 (0x3A) of profile 1 types usage 4.
void AssignF1(const testenv::FreshUser& user)
{
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(Wide(user.DataHome() + "/Keys Board Files/"), L"Keys K"));
    KeyMacroData key;
    key.profile = 1;
    key.key_code = 0x3A;
    key.macro_type = 2;
    key.macro_value = 4;
    ASSERT_GT(store.SaveKeyAssignment(key), 0);
}

// Pressed from outside, as keystead-simkbd does, until the program holds the key back.
bool PressUntilHeld(pid_t pid)
{
    std::string reply;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (reply != "held\n" && std::chrono::steady_clock::now() < end && Running(pid)) {
        if (platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "press 0x3A", reply) &&
            reply == "passed\n")
            platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "release 0x3A", reply);
        if (reply != "held\n")
            std::this_thread::sleep_for(10ms);
    }
    return reply == "held\n";
}

TEST_P(ProgramSignalTest, EndsThroughTheExitRoutineWithNothingPressedOrHeldBack)
{
    const int signal = GetParam();
    ProgramFolder program("Keys Board", kModel);
    AssignF1(m_user);
    const pid_t pid = Spawn({program.Path("keystead")});
    ASSERT_GT(pid, 0);
    KillOnExit cleanup(pid);
    ASSERT_TRUE(PressUntilHeld(pid));

    ::kill(pid, signal);
    EXPECT_EQ(WaitExit(pid), 0) << strsignal(signal);
    const auto input = softkeylog::Read(m_user.Root() / "input.log");
    EXPECT_NE(std::find(input.reports.begin(), input.reports.end(), softkeylog::KeyDown(4)), input.reports.end());
    EXPECT_TRUE(softkeylog::EndsReleased(input)) << input.reports.size() << " reports";
    const auto filter = softkeylog::Read(m_user.Root() / "filter.log");
    ASSERT_FALSE(filter.controls.empty());
    EXPECT_EQ(filter.controls.back(), softkeylog::kEmptyTable);
}

// Ctrl+Z while the key is pressed and released without pause: once the program has stopped,
// the stop handler's release of everything is the last thing the virtual device got.
TEST_F(ProgramSignalTest, TerminalStopUnderKeyLoadLeavesNothingPressed)
{
    ProgramFolder program("Keys Board", kModel);
    AssignF1(m_user);
    const pid_t pid = Spawn({program.Path("keystead")});
    ASSERT_GT(pid, 0);
    KillOnExit cleanup(pid);
    ASSERT_TRUE(PressUntilHeld(pid));

    // Presses and releases until the end of the scope; a command sent while the program is
    // stopped waits for it to go on.
    struct Load {
        pid_t pid;
        std::atomic<bool> on{true};
        std::thread thread{[this] {
            std::string reply;
            for (bool down = false; on; down = !down)
                platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), down ? "press 0x3A" : "release 0x3A",
                                               reply);
        }};
        ~Load()
        {
            on = false;
            ::kill(pid, SIGCONT);
            thread.join();
        }
    } load{pid};
    softkeylog::ReportTail tail(m_user.Root() / "input.log");
    constexpr int kStops = 300;
    int heldThroughStop = 0;
    for (int i = 0; i < kStops && !HasFatalFailure(); ++i) {
        // A press goes through again before each stop.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!tail.ReadNew(4) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(200us);
        ::kill(pid, SIGTSTP);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        tail.ReadNew(4);
        heldThroughStop += tail.EndsReleased() ? 0 : 1;
        ::kill(pid, SIGCONT);
    }
    EXPECT_EQ(heldThroughStop, 0) << "of " << kStops << " stops";
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
