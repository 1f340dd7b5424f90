// The shipped program with the simulated devices: however a termination signal ends it, nothing
// stays pressed and the filter's key table is empty.
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedKeyboardControl.h"
#include "store/DataStore.h"
#include "support/ProgramRig.h"
#include "support/SoftKeyLog.h"

#include <gtest/gtest.h>

#include <cstring>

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

TEST_P(ProgramSignalTest, EndsThroughTheExitRoutineWithNothingPressedOrHeldBack)
{
    const int signal = GetParam();
    ProgramFolder program("Keys Board", kModel);
    {
        // F1 (0x3A) of profile 1 types usage 4.
        DataStore store;
        ASSERT_TRUE(store.OpenDeviceDatabase(Wide(m_user.DataHome() + "/Keys Board Files/"), L"Keys K"));
        KeyMacroData key;
        key.profile = 1;
        key.key_code = 0x3A;
        key.macro_type = 2;
        key.macro_value = 4;
        ASSERT_GT(store.SaveKeyAssignment(key), 0);
    }
    const pid_t pid = Spawn({program.Path("keystead")});
    ASSERT_GT(pid, 0);

    // Pressed from outside, as keystead-simkbd does, until the program holds the key back.
    std::string reply;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (reply != "held\n" && std::chrono::steady_clock::now() < end && Running(pid)) {
        if (platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "press 0x3A", reply) &&
            reply == "passed\n")
            platform::SendSimulatorCommand(platform::SimulatedFilterControlPath(), "release 0x3A", reply);
        if (reply != "held\n")
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(reply, "held\n");

    ::kill(pid, signal);
    EXPECT_EQ(WaitExit(pid), 0) << strsignal(signal);
    const auto input = softkeylog::Read(m_user.Root() / "input.log");
    EXPECT_NE(std::find(input.reports.begin(), input.reports.end(), softkeylog::KeyDown(4)), input.reports.end());
    EXPECT_TRUE(softkeylog::EndsReleased(input)) << input.reports.size() << " reports";
    const auto filter = softkeylog::Read(m_user.Root() / "filter.log");
    ASSERT_FALSE(filter.controls.empty());
    EXPECT_EQ(filter.controls.back(), softkeylog::kEmptyTable);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
