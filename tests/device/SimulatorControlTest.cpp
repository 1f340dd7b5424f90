/*
 * Drives a simulated keyboard through its text commands, both directly through SimulatorCommands
 * and over a local socket served by SimulatedKeyboardControl. It checks that those commands change
 * what DeviceLink then sees.
 */
#include <gtest/gtest.h>

#include "SimRig.h"
#include "device/FeatureCommands.h"
#include "device/OutputCommands.h"
#include "platform/sim/SimulatedKeyboardControl.h"

using namespace keystead::device;
using devtest::SimRig;

TEST(SimulatorControl, CommandsPlugUnplugAndBreak)
{
    SimRig rig;
    auto keyboard = rig.AddTypicalKeyboard(100);
    platform::SimulatorCommands commands(keyboard);
    struct Step {
        const char* command;
        const char* reply;
    };
    // Each reply is "ok\n" or an "error: " line. A trailing CR LF is accepted. A missing or
    // negative number, or a firmware value of 10000, is refused. The firmware argument is
    // hexadecimal, so 1a7 reads back as 0x1A7.
    const Step steps[] = {
        {"plug 0", "ok\n"}, {"plug 1\r\n", "ok\n"}, {"unplug 1", "ok\n"}, {"fail-writes 2", "ok\n"},
        {"fail-gets 1", "ok\n"}, {"firmware 1a7", "ok\n"}, {"plug", "error: expected a number\n"},
        {"plug -1", "error: expected a number\n"}, {"jump 3", "error: unknown command\n"},
        {"firmware 10000", "error: expected a number\n"},
    };
    for (const Step& s : steps)
        EXPECT_EQ(commands.Run(s.command), s.reply) << s.command;
    EXPECT_TRUE(keyboard->IsAttached(0));
    EXPECT_FALSE(keyboard->IsAttached(1));

    rig.Open(100);
    // After "fail-writes 2", the first write and its retry both fail, and the next write succeeds.
    EXPECT_FALSE(rig.link->WriteReport(BuildLightingModeOutput(2))) << "both attempts fail";
    EXPECT_TRUE(rig.link->WriteReport(BuildLightingModeOutput(2)));
    int version = -1;
    EXPECT_TRUE(rig.link->ReadFirmwareVersion(version));
    EXPECT_EQ(version, -1) << "the get fails";
    EXPECT_TRUE(rig.link->ReadFirmwareVersion(version));
    EXPECT_EQ(version, 0x1A7);

    const std::string state = commands.Run("state");
    EXPECT_NE(state.find("connections 0\n"), std::string::npos);
    EXPECT_NE(state.find("lighting mode 2 "), std::string::npos);
    // After "unplug-after 0", the next write fails and connection 0 ends up unplugged.
    EXPECT_EQ(commands.Run("unplug-after 0"), "ok\n");
    EXPECT_FALSE(rig.link->WriteReport(BuildLightingModeOutput(3)));
    EXPECT_FALSE(keyboard->IsAttached(0));
}

TEST(SimulatorControl, SocketRoundTrip)
{
    SimRig rig;
    auto keyboard = rig.AddTypicalKeyboard();
    // The process id in the path keeps concurrent test runs from sharing a socket.
    const std::string path = testing::TempDir() + "/simkbd-" + std::to_string(getpid()) + ".sock";
    platform::SimulatedKeyboardControl control(keyboard);
    ASSERT_TRUE(control.Start(path));
    platform::SimulatedKeyboardControl second(keyboard);
    EXPECT_FALSE(second.Start(path)) << "a live socket is never taken over";
    std::string reply;
    ASSERT_TRUE(platform::SendSimulatorCommand(path, "plug 2", reply));
    EXPECT_EQ(reply, "ok\n");
    EXPECT_TRUE(keyboard->IsAttached(2));
    // A 5000-character line still gets a reply, and that reply is an error.
    ASSERT_TRUE(platform::SendSimulatorCommand(path, std::string(5000, 'x'), reply));
    EXPECT_EQ(reply.rfind("error: ", 0), 0u) << "a long line is cut and refused";
    control.Stop();
    // After Stop, the socket no longer answers.
    EXPECT_FALSE(platform::SendSimulatorCommand(path, "state", reply));
}
