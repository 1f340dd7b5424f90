// The running program sends a keyboard that animates the music itself the loudness of what the
// computer plays: a tone on a PulseAudio server of the test's own, the program driven by clicks
// through its instance channel and watched through its UI log and the simulated keyboard's
// report log.
#include "audio/PulseServer.h"
#include "lighting/LightingPage.h"
#include "shell/HomePage.h"
#include "support/RunningWindow.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>

namespace {

using namespace programrig;
using keystead::lighting::LightingPage;

// The default model and one that takes the host's colours, under device names of the test's own.
const char* const kModel =
    "<keyboard name=\"Board B\" device_type=\"201\" device_info=\"k2pro_ansi\"><mode value=\"0\" desc=\"USB\" "
    "vid=\"1209\" pid=\"4B01\" product_name=\"Board B\" hid_interface=\"HID#VID_1209&amp;PID_4B01&amp;MI_02\"/>"
    "</keyboard>"
    "<keyboard name=\"Board A\" device_type=\"101\" device_info=\"k1_ansi\"><mode value=\"0\" desc=\"USB\" "
    "vid=\"1209\" pid=\"4B10\" product_name=\"Board A\" hid_interface=\"HID#VID_1209&amp;PID_4B10&amp;MI_02\"/>"
    "</keyboard>";

constexpr const char* kDevice = "Live Board";
constexpr int kMusicEffect = 10; // the effect's mode in both layouts
constexpr int kBoardA = 101;

// The reports the simulated keyboard received, oldest first (lines of time, kind, interface,
// bytes in hexadecimal).
std::vector<std::vector<std::uint8_t>> Reports(const std::string& log)
{
    std::vector<std::vector<std::uint8_t>> reports;
    std::istringstream lines(testenv::ReadFile(log).value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string stamp, kind, identity, hex;
        if (!(words >> stamp >> kind >> identity >> hex))
            continue;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        reports.push_back(std::move(bytes));
    }
    return reports;
}

class LiveLightingProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_pulse.Ready())
            GTEST_SKIP() << "no PulseAudio";
        // The layouts, languages, skins and pictures of the build's program folder.
        for (const auto& entry : std::filesystem::directory_iterator(KEYSTEAD_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (!std::filesystem::exists(m_program.Path(name.c_str())))
                std::filesystem::create_symlink(entry.path(), m_program.Path(name.c_str()));
        }
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            m_window.RequestExit();
            EXPECT_EQ(WaitExit(m_pid), 0);
        }
    }

    // The program on the simulated keyboard, connected, with the pages loaded for it.
    void StartConnected()
    {
        m_pid = Spawn({m_program.Path("keystead")});
        ASSERT_GT(m_pid, 0);
        ASSERT_TRUE(m_window.WaitForLine("status 60", m_pid)) << "the keyboard was not connected";
        ASSERT_TRUE(m_window.WaitUntilReady(m_pid));
    }
    void ShowLightingPage() { ASSERT_TRUE(m_window.SelectTab(3, "tab 3", m_pid)); }
    static bool WaitFor(const std::function<bool()>& done) { return audiotest::WaitFor(done, std::chrono::seconds(60)); }

    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    audiotest::PulseServer m_pulse;
    testenv::TempFolder m_logs;
    std::string m_uiLog = m_logs / "ui.log";
    std::string m_deviceLog = m_logs / "device.log";
    testenv::ScopedEnv m_uiLogEnv{"KEYSTEAD_UI_LOG", m_uiLog};
    testenv::ScopedEnv m_deviceLogEnv{"KEYSTEAD_DEVICE_LOG", m_deviceLog};
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated:201:0"};
    ProgramFolder m_program{kDevice, kModel};
    RunningWindow m_window{kDevice, m_uiLog};
    pid_t m_pid = -1;
};

} // namespace

TEST_F(LiveLightingProgram, AKeyboardThatAnimatesItselfGetsTheLoudnessOfTheTone)
{
    m_pulse.PlayTone(440, 30, 0.8f);
    StartConnected();
    ShowLightingPage();
    ASSERT_TRUE(m_window.ClickOn(LightingPage::kModeList, kMusicEffect));
    // Music level reports: 07 23 45 67 89, the pattern (1 at first), the colour (0), the level.
    const auto isLevel = [](const std::vector<std::uint8_t>& r) {
        return r.size() >= 8 && r[0] == 0x07 && r[1] == 0x23 && r[2] == 0x45 && r[3] == 0x67 && r[4] == 0x89
            && r[5] == 1 && r[6] == 0;
    };
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& r : Reports(m_deviceLog))
            if (isLevel(r) && r[7] > 0)
                return true;
        return false;
    })) << "no loudness above 0 reached the keyboard";
    for (const auto& r : Reports(m_deviceLog))
        EXPECT_FALSE(r.size() > 1 && r[0] == 0x00 && r[1] == 0xF1) << "this keyboard takes no colour stream";
}

// A keyboard that takes the host's colours gets the music picture as a colour stream, once its
// model is picked in the home page's device list (the program starts on the default model).
TEST_F(LiveLightingProgram, APickedKeyboardThatTakesTheHostsColoursGetsTheMusicStream)
{
    const testenv::ScopedEnv boardA{"KEYSTEAD_DEVICE", "simulated:101:0"};
    m_pulse.PlayTone(440, 30, 0.8f);
    StartConnected();
    ASSERT_TRUE(m_window.SelectTab(0, "tab 0", m_pid));
    ASSERT_TRUE(m_window.ClickOn(keystead::shell::HomePage::kDeviceList, kBoardA));
    ASSERT_TRUE(m_window.WaitForLine("model 101", m_pid));
    // Found again as the picked model; the pages it shows come with that.
    ASSERT_TRUE(m_window.WaitForLine("status 60", m_pid)) << "the picked keyboard was not found again";
    ASSERT_TRUE(m_window.WaitUntilReady(m_pid));
    ShowLightingPage();
    ASSERT_TRUE(m_window.ClickOn(LightingPage::kModeList, kMusicEffect));
    // Colour stream chunks: 00 F1 and a part of the key colour table.
    const auto isChunk = [](const std::vector<std::uint8_t>& r) { return r.size() > 1 && r[0] == 0x00 && r[1] == 0xF1; };
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& r : Reports(m_deviceLog))
            if (isChunk(r))
                return true;
        return false;
    })) << "no colour stream reached the keyboard";
}
