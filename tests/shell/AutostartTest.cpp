/*
 * Checks autostart for a fresh user with a scoped device name: SetAutostart writes or removes a
 * desktop entry named after the device in the user's autostart folder, and IsAutostartOn reports
 * whether it is there. AutostartCommand chooses what that entry runs, either the program or a
 * launcher in the install prefix that leads to it.
 */
#include "shell/Autostart.h"

#include "support/ScopedDeviceName.h"
#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using keystead::base::GetModuleDirWithSlash;
using keystead::shell::AutostartCommand;
using keystead::shell::IsAutostartOn;
using keystead::shell::SetAutostart;

TEST(ShellAutostart, SwitchesTheEntryOfTheDeviceNameOnAndOff)
{
    testenv::FreshUser user;
    testenv::ScopedDeviceName name(L"Auto Board");
    // The entry's file name is the device name set above.
    const std::string entry = user.ConfigHome() + "/autostart/Auto Board.desktop";
    EXPECT_FALSE(IsAutostartOn());
    SetAutostart(true);
    EXPECT_TRUE(IsAutostartOn());
    const std::string text = testenv::ReadFile(entry).value_or("");
    // The Exec line quotes the program path built from the module folder.
    EXPECT_NE(text.find("Exec=\"" + platform::ToUtf8(GetModuleDirWithSlash()) + "keystead\"\n"), std::string::npos)
        << text;
    SetAutostart(true); // again: still one entry, still on
    EXPECT_TRUE(IsAutostartOn());
    SetAutostart(false);
    EXPECT_FALSE(IsAutostartOn());
    // Switching off with no entry left keeps it off.
    SetAutostart(false);
    EXPECT_FALSE(IsAutostartOn());
}

TEST(ShellAutostart, StartsAnInstalledProgramThroughItsLauncher)
{
    namespace fs = std::filesystem;
    testenv::TempFolder root;
    // A temporary prefix laid out like an install: the program under lib/keystead, launchers under
    // bin.
    const fs::path prefix = fs::path(root.Path()) / "usr";
    const fs::path program = prefix / "lib/keystead/keystead";
    fs::create_directories(program.parent_path());
    fs::create_directories(prefix / "bin");
    testenv::WriteFile(program, "program");

    // A build tree: nothing at <prefix>/bin, so the program itself.
    EXPECT_EQ(AutostartCommand(program.wstring()), program.wstring());

    // A launcher of another program does not count.
    testenv::WriteFile(prefix / "lib/keystead/other", "other");
    // The link is relative to bin and resolves to a different file, so the program path is kept.
    fs::create_symlink("../lib/keystead/other", prefix / "bin/keystead");
    EXPECT_EQ(AutostartCommand(program.wstring()), program.wstring());

    // The installed layout: bin/keystead leads to the program.
    fs::remove(prefix / "bin/keystead");
    fs::create_symlink("../lib/keystead/keystead", prefix / "bin/keystead");
    // Once bin/keystead resolves to the program itself, the launcher path is returned.
    EXPECT_EQ(AutostartCommand(program.wstring()), (prefix / "bin/keystead").wstring());
}
