/*
 * Tests the driver installer against a runner that only records command lines and a simulated
 * virtual HID device, then tests the keyboard-id list, the real process runner and the shipped
 * driver folder. The fixture makes a folder for each test holding a placeholder script. It hands
 * the installer a VHidev that owns the simulated device and points the runner at that device. A
 * recorded "install" can then make the device present, as a real install would. Expected lines are
 * built with Command(), so they match whether the tests run as root or not.
 */
#include "platform/process/TerminationSignals.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "platform/text/TextCodec.h"
#include "softkeys/DriverInstaller.h"
#include "softkeys/SoftKeyDevices.h"
#include "softkeys/VHidev.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using keystead::devicedesc::DeviceEntry;

using keystead::softkeys::DriverInstaller;
using keystead::softkeys::KeyboardIds;
using keystead::softkeys::ProcessRunner;
using keystead::softkeys::SystemProcessRunner;
using keystead::softkeys::VHidev;

namespace {

namespace fs = std::filesystem;

// Records the command lines; "installing" makes the virtual device appear.
struct RecordingRunner : ProcessRunner {
    // Joins the program and its arguments with single spaces, so tests compare whole command
    // lines; every run is reported as successful.
    bool RunAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments) override
    {
        std::wstring line = program;
        for (const auto& a : arguments)
            line += L" " + a;
        lines.push_back(line);
        // Any argument equal to "install" makes the device present, which is what a working
        // install looks like to the installer; a test that needs the device to stay missing clears
        // installMakesDevicePresent.
        if (installMakesDevicePresent && std::find(arguments.begin(), arguments.end(), L"install") != arguments.end())
            device->SetPresent(true);
        return true;
    }
    std::vector<std::wstring> lines;
    // Not owned; the fixture constructor sets it before any run, so the install branch never sees
    // null.
    platform::SimulatedVirtualHidDevice* device = nullptr;
    bool installMakesDevicePresent = true;
};

class DriverInstallerTest : public ::testing::Test {
protected:
    DriverInstallerTest()
    {
        // The process id and the test name keep parallel test processes and successive tests out
        // of each other's folder; the destructor removes the folder with everything in it.
        m_folder = fs::temp_directory_path() / ("keystead-driver-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        // The unique_ptr moves into VHidev, which then owns the device; m_device keeps a raw
        // pointer so tests can switch its presence.
        auto device = std::make_unique<platform::SimulatedVirtualHidDevice>();
        m_device = device.get();
        m_vhid = std::make_unique<VHidev>(std::move(device));
        m_runner.device = m_device;
        // Every test starts with the script in place; a test that needs it missing deletes it.
        Touch("keystead-driver.sh");
    }
    ~DriverInstallerTest() override { fs::remove_all(m_folder); }

    // Writes one byte, so the name is a non-empty regular file; an existing file is overwritten.
    void Touch(const std::string& name) { std::ofstream(m_folder / name) << "x"; }
    std::wstring Folder() const { return platform::FromUtf8(m_folder.string()); }
    // By default the installed-rules path does not exist, so no installed rules are seen unless a
    // test passes a real file; the two pairs are the keyboard ids the installer is given.
    DriverInstaller Make(std::wstring installedRules = L"/nonexistent/70-keystead.rules")
    {
        return DriverInstaller(*m_vhid, m_runner, Folder(), {{0x1209, 0x4b01}, {0x0c45, 0x652f}}, installedRules);
    }
    // The script's command line as the runner sees it, as root (by sh) or through pkexec.
    std::wstring Command(const std::wstring& args) const
    {
        const std::wstring script = Folder() + L"/keystead-driver.sh";
        // With an effective uid of 0 the script is expected to run straight under /bin/sh,
        // otherwise behind pkexec.
        return (geteuid() == 0 ? L"/bin/sh " : L"pkexec /bin/sh ") + script + L" " + args;
    }

    fs::path m_folder;
    platform::SimulatedVirtualHidDevice* m_device = nullptr;
    std::unique_ptr<VHidev> m_vhid;
    RecordingRunner m_runner;
};

// The device is left as the fixture made it, which this test treats as present: no command line
// may be recorded.
TEST_F(DriverInstallerTest, PresentDeviceStartsNoProcess)
{
    auto installer = Make();
    EXPECT_TRUE(installer.InstallDrivers());
    EXPECT_TRUE(m_runner.lines.empty());
}

// With both packages present, the full one is expected, followed by each id as upper-case
// four-digit hex "vendor:product" in the order given; the recorded install makes the device
// present, so VHidev ends up open.
TEST_F(DriverInstallerTest, InstallsFullPackageWithKeyboardIdsAndFindsDevice)
{
    Touch("keystead-input.rules");
    Touch("keystead-uinput.rules");
    m_device->SetPresent(false);
    auto installer = Make();
    EXPECT_TRUE(installer.InstallDrivers());
    EXPECT_EQ(m_runner.lines, std::vector<std::wstring>{Command(L"install " + Folder() +
                                                               L"/keystead-input.rules 1209:4B01 0C45:652F")});
    EXPECT_TRUE(m_vhid->IsOpen());
}

TEST_F(DriverInstallerTest, OnlyVirtualDevicePackageIsNamedWhenFullOneIsMissing)
{
    Touch("keystead-uinput.rules");
    // A directory bearing the full package's name must not count, so the uinput package is named;
    // the trailing space in the search shows the ids still follow it.
    fs::create_directories(m_folder / "keystead-input.rules");  // a folder is not a package
    m_device->SetPresent(false);
    auto installer = Make();
    installer.InstallDrivers();
    ASSERT_EQ(m_runner.lines.size(), 1u);
    EXPECT_NE(m_runner.lines[0].find(L"install " + Folder() + L"/keystead-uinput.rules "), std::wstring::npos);
}

// An existing installed-rules file makes a "remove" run before the install; with the device still
// missing afterwards, two lines are recorded and the result is false.
TEST_F(DriverInstallerTest, InstalledRulesAreRemovedFirst)
{
    Touch("installed.rules");
    m_device->SetPresent(false);
    m_runner.installMakesDevicePresent = false;
    auto installer = Make(Folder() + L"/installed.rules");
    EXPECT_FALSE(installer.InstallDrivers());  // the device stays missing
    ASSERT_EQ(m_runner.lines.size(), 2u);
    EXPECT_EQ(m_runner.lines[0], Command(L"remove"));
}

// With no script, neither removal nor installation reaches the runner, even though installed rules
// exist.
TEST_F(DriverInstallerTest, MissingScriptFailsWithoutStartingAnything)
{
    fs::remove(m_folder / "keystead-driver.sh");
    Touch("installed.rules");
    m_device->SetPresent(false);
    auto installer = Make(Folder() + L"/installed.rules");
    EXPECT_FALSE(installer.RemoveVirtualDevice());
    EXPECT_FALSE(installer.InstallDrivers());
    EXPECT_TRUE(m_runner.lines.empty());
}

// Expected: a repeated pair keeps only its first place, and entries with vendor 0 or a vendor
// above 0xFFFF (0x12345) are dropped, leaving two ids in list order.
TEST(KeyboardIdsTest, ConfiguredIdentitiesEachOnceInFileOrder)
{
    std::vector<DeviceEntry> entries(5);
    entries[0].vendorId = 0x1209, entries[0].productId = 0x4B01;
    entries[1].vendorId = 0x0C45, entries[1].productId = 0x652F;
    entries[2].vendorId = 0x1209, entries[2].productId = 0x4B01;  // another mode of the same model
    entries[3].vendorId = 0, entries[3].productId = 0x1111;       // keyboard-list entry without ids
    entries[4].vendorId = 0x12345, entries[4].productId = 1;      // not a USB id
    const auto ids = KeyboardIds(entries);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].vendor, 0x1209);
    EXPECT_EQ(ids[0].product, 0x4B01);
    EXPECT_EQ(ids[1].vendor, 0x0C45);
}

// The marker is touched only after the sleep, so finding it shows RunAndWait returned after the
// child ended; "false" exits non-zero yet counts as run, while an empty or missing program fails
// to start.
TEST(SystemProcessRunnerTest, RunsToTheEndOrFailsToStart)
{
    SystemProcessRunner runner;
    const auto marker = fs::temp_directory_path() / ("keystead-run-" + std::to_string(getpid()));
    EXPECT_TRUE(runner.RunAndWait(L"/bin/sh", {L"-c", L"sleep 0.1; touch " + platform::FromUtf8(marker.string())}));
    EXPECT_TRUE(fs::exists(marker));  // waited for the end
    fs::remove(marker);
    EXPECT_TRUE(runner.RunAndWait(L"false", {}));  // exit code is not examined
    EXPECT_FALSE(runner.RunAndWait(L"", {}));
    EXPECT_FALSE(runner.RunAndWait(L"/nonexistent/tool", {}));
}

// The program blocks its termination signals (to read them from a descriptor) and ignores
// others; a tool it runs gets neither, or it could not be interrupted or ended.
TEST(SystemProcessRunnerTest, ChildStartsWithNoSignalBlockedOrIgnored)
{
    const platform::TerminationSignals blocked;  // blocks INT, HUP, QUIT and TERM on this thread
    ASSERT_GE(blocked.Fd(), 0);
    // SIGUSR1 is set to ignored so the check also covers an inherited ignore; the previous action
    // is restored once the child has finished.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, &previous);
    const auto status = fs::temp_directory_path() / ("keystead-sigmask-" + std::to_string(getpid()));
    SystemProcessRunner runner;
    // /proc/self here is grep's own status, two exec steps below the runner's child, so it shows
    // what the child passed on; each matching line is a name and a hex mask.
    EXPECT_TRUE(runner.RunAndWait(L"/bin/sh", {L"-c", L"grep -E '^Sig(Blk|Ign)' /proc/self/status > " +
                                                          platform::FromUtf8(status.string())}));
    sigaction(SIGUSR1, &previous, nullptr);
    // The masks of signals 1 to 64, bit n-1 for signal n; the C library's own real-time signals aside.
    std::istringstream lines(testenv::ReadFile(status).value_or(""));
    std::map<std::string, unsigned long long> masks;
    // Each line reads as two tokens, for example "SigBlk:" and a 16-digit hex mask.
    for (std::string name, hex; lines >> name >> hex;)
        masks[name] = std::stoull(hex, nullptr, 16);
    fs::remove(status);
    ASSERT_EQ(masks.size(), 2u);
    // Bits 0 to 30, that is signals 1 to 31; SIGTERM (15) is bit 14.
    constexpr unsigned long long kStandardSignals = (1ull << 31) - 1;
    EXPECT_EQ(masks["SigBlk:"] & kStandardSignals, 0u);
    EXPECT_EQ(masks["SigIgn:"] & kStandardSignals, 0u);
}

TEST(DriverFolderTest, ShippedScriptAndPackagesAreInProgramFolder)
{
    // KEYSTEAD_PROGRAM_DIR comes from the build; "sh -n" only parses the script, and std::system
    // returns 0 when the parse succeeds.
    const fs::path driver = fs::path(KEYSTEAD_PROGRAM_DIR) / "driver";
    for (const char* name : {"keystead-driver.sh", "keystead-input.rules", "keystead-uinput.rules"})
        EXPECT_TRUE(fs::is_regular_file(driver / name)) << name;
    EXPECT_EQ(std::system(("sh -n " + (driver / "keystead-driver.sh").string()).c_str()), 0);
}

} // namespace
