// The program as real processes: single instance, the instance channel and clean ends.
#include "platform/instance/InstanceGuard.h"
#include "platform/process/TerminationSignals.h"
#include "shell/InstanceControl.h"
#include "shell/InstanceMessages.h"
#include "shell/ProcessEvents.h"
#include "shell/StartupSequence.h"
#include "lumo/MDialog.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "support/ProgramRig.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using keystead::shell::InstanceControl;
namespace InstanceMessages = keystead::shell::InstanceMessages;

namespace {
namespace fs = std::filesystem;
using namespace programrig;
using namespace std::chrono_literals;

// Every test here runs under a fresh user, with LANG set to en_US.UTF-8 and the simulated device
// chosen through KEYSTEAD_DEVICE.
class ProgramProcessTest : public ::testing::Test {
protected:
    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    // The simulated devices: without a virtual keyboard the program asks for the driver first.
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
};
} // namespace

TEST_F(ProgramProcessTest, SecondStartRaisesTheRunningInstanceAndExitsWithZero)
{
    ProgramFolder program("Proc Board");
    // This test process plays the running instance. It first checks that nobody else holds the
    // "Proc Board" channel, then listens on it so the spawned program finds an instance already
    // running.
    InstanceControl running(L"Proc Board");
    ASSERT_FALSE(running.OtherInstanceRuns());
    ASSERT_TRUE(running.Listen());

    const pid_t second = Spawn({program.Path("keystead")});
    ASSERT_GT(second, 0);
    // The second start must end with 0, and its only effect must be a raise-window message on the
    // channel; no settings or data folder may appear.
    EXPECT_EQ(WaitExit(second), 0);
    const auto message = running.Messages().WaitPop(10000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, InstanceMessages::kRaiseWindow);
    EXPECT_FALSE(fs::exists(m_user.ConfigHome() + "/Proc Board")) << "the second start touched the settings";
    EXPECT_FALSE(fs::exists(m_user.DataHome() + "/Proc Board Files"));
}

TEST_F(ProgramProcessTest, RunningProgramEndsWithZeroOnTheExitRequest)
{
    ProgramFolder program("Exit Board");
    const pid_t first = Spawn({program.Path("keystead")});
    ASSERT_GT(first, 0);
    // Blocks until the first process has opened its instance channel, so the next start finds a
    // running instance instead of becoming one.
    ASSERT_TRUE(WaitForChannel("Exit Board", first));

    const pid_t second = Spawn({program.Path("keystead")});
    EXPECT_EQ(WaitExit(second), 0);
    // A second start only raises the first; it must not end it.
    EXPECT_TRUE(Running(first));

    // A different message number goes first to show that it does not end the run. Only the
    // following WM_USER+667 message, with wParam 0 and lParam 610, does.
    const pid_t other = Spawn({program.Path("keystead-send"), "--send", "WM_USER+998"});
    EXPECT_EQ(WaitExit(other), 0);
    const pid_t exit = Spawn({program.Path("keystead-send"), "--send", "WM_USER+667", "0", "610"});
    EXPECT_EQ(WaitExit(exit), 0);
    EXPECT_EQ(WaitExit(first), 0);
    // A clean end leaves the data folder's db directory and a settings.ini holding only LCID=1033,
    // the English choice under LANG en_US.
    EXPECT_TRUE(fs::is_directory(m_user.DataHome() + "/Exit Board Files/db"));
    EXPECT_EQ(testenv::ReadFile(m_user.ConfigHome() + "/Exit Board/settings.ini").value_or(""), "LCID=1033\n");

    // With no instance left, keystead-send cannot deliver the message and exits with 1.
    const pid_t nobody = Spawn({program.Path("keystead-send"), "--send", "WM_USER+667", "0", "610"});
    EXPECT_EQ(WaitExit(nobody), 1) << "no instance runs any more";
}

TEST_F(ProgramProcessTest, RunningProgramEndsWithZeroOnTerminationSignals)
{
    ProgramFolder program("Signal Board");
    // Each signal gets a fresh process, which is started only after the previous one has ended.
    for (const int signal : {SIGTERM, SIGINT}) {
        const pid_t first = Spawn({program.Path("keystead")});
        ASSERT_GT(first, 0);
        ASSERT_TRUE(WaitForChannel("Signal Board", first));
        ::kill(first, signal);
        EXPECT_EQ(WaitExit(first), 0) << strsignal(signal);
        // Ending on a signal also removes the channel path, so no stale channel is left for the
        // next start.
        EXPECT_FALSE(fs::exists(platform::InstanceGuard::ChannelPathFor("Signal Board")));
    }
}

TEST(InstanceMessages, OnlyTheExitRequestWithItsCodeEndsTheRun)
{
    using M = platform::ChannelMessage;
    // The exit request is WM_USER (0x400) plus 667 with lParam 610, and wParam does not matter,
    // since 0 and 5 both end the run. Swapping wParam and lParam, using lParam 609, or sending
    // another message number does not end it.
    const std::pair<M, bool> cases[] = {
        {{0x400 + 667, 0, 610}, true},  {{0x400 + 667, 5, 610}, true},  {{0x400 + 667, 0, 609}, false},
        {{0x400 + 667, 610, 0}, false}, {{0x400 + 998, 0, 610}, false}, {{0x8001, 0, 0}, false},
    };
    for (const auto& [message, ends] : cases)
        EXPECT_EQ(InstanceMessages::IsExitRequest(message), ends) << message.message << " " << message.lParam;
}

namespace {
// Records the messages of the instance channel that reach it.
class RecordingWindow : public Lumo::MDialog {
public:
    // Message and lParam pairs of the raise and exit requests only, in the order they arrived.
    std::vector<std::pair<Lumo::UINT, Lumo::LPARAM>> received;
    Lumo::LRESULT OnWindowMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam) override
    {
        if (message == InstanceMessages::kRaiseWindow || message == InstanceMessages::kExitRequest)
            received.emplace_back(message, lParam);
        // Every message, recorded or not, still goes on to MDialog's own handling.
        return MDialog::OnWindowMessage(message, wParam, lParam);
    }
};
} // namespace

// Termination signals take the same way; the program tests send real ones.
TEST(ProcessEvents, ChannelMessagesReachTheWindowInOrder)
{
    platform::TerminationSignals signals;
    ASSERT_GE(signals.Fd(), 0);
    platform::ChannelMessageQueue messages;
    RecordingWindow window;
    // A parentless 50 by 50 popup acts as the target window for ProcessEvents.
    ASSERT_TRUE(window.Create(Lumo::HWND{}, L"events", Lumo::WS_POPUP, 0, Lumo::Rect(0, 0, 50, 50)));
    {
        // ProcessEvents lives only inside this block, so it is gone before the recorded messages
        // are compared.
        keystead::shell::ProcessEvents events(messages, signals, window.GetSafeHwnd());
        messages.Push({InstanceMessages::kRaiseWindow, 0, 0});
        messages.Push({InstanceMessages::kExitRequest, 0, InstanceMessages::kExitCode});
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        // The loop pumps until both messages have arrived or 30 seconds have passed, so a lost
        // message fails the comparison instead of hanging the test.
        while (window.received.size() < 2 && std::chrono::steady_clock::now() < deadline)
            Lumo::PumpMessages();
    }
    const std::vector<std::pair<Lumo::UINT, Lumo::LPARAM>> expected = {
        {InstanceMessages::kRaiseWindow, 0},
        {InstanceMessages::kExitRequest, InstanceMessages::kExitCode},
    };
    // Order matters: the raise must come before the exit request, as they were pushed.
    EXPECT_EQ(window.received, expected);
    window.DestroyWindow();
}
