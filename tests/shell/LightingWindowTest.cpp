// The lighting page of the running program on the simulated keyboard: a click on the page
// reaches the keyboard, checked against the simulator's state and the log of reports it
// received. The window tells where it shows the page's controls; keys are named as the layout
// file names them.
#include "lighting/LightingPage.h"
#include "platform/sim/SimulatedKeyboardControl.h"
#include "shell/HomePage.h"
#include "support/RunningWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using namespace programrig;
using keystead::lighting::LightingPage;

constexpr const char* kDevice = "Lighting Board";
constexpr int kK1 = 101;

// The keyboard models of the shipped product configuration.
std::string ShippedModels()
{
    const std::string config = testenv::ReadFile(fs::path(KEYSTEAD_PROGRAM_DIR) / "config.xml").value_or("");
    const auto begin = config.find("<device.info>"), end = config.find("</device.info>");
    return begin == std::string::npos || end == std::string::npos ? "" : config.substr(begin + 13, end - begin - 13);
}

struct KeyboardLighting {
    int mode = -1, brightness = -1, speed = -1, direction = -1, colorful = -1, colourIndex = -1, option = -1;
    unsigned colour = 0;
    std::string customColours; // hex, four bytes per key index
};

KeyboardLighting ReadKeyboard()
{
    KeyboardLighting k;
    std::string reply;
    if (!platform::SendSimulatorCommand(platform::SimulatorControlPath(), "state", reply))
        return k;
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        std::sscanf(line.c_str(),
            "lighting mode %d brightness %d speed %d direction %d colorful %d colour-index %d colour %x option %d",
            &k.mode, &k.brightness, &k.speed, &k.direction, &k.colorful, &k.colourIndex, &k.colour, &k.option);
        if (line.rfind("custom colours ", 0) == 0)
            k.customColours = line.substr(15);
    }
    return k;
}

// The simulator's report log ("<micros> <kind> <interface> <hex>"): the output reports' bytes.
std::vector<std::string> OutputReports(const std::string& log)
{
    std::vector<std::string> reports;
    std::istringstream in(testenv::ReadFile(log).value_or(""));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string micros, kind, identity, bytes;
        fields >> micros >> kind >> identity >> bytes;
        if (kind == "O")
            reports.push_back(bytes);
    }
    return reports;
}

// The custom colour chunks among them: (length, offset) of each output report 0x8B.
std::vector<std::pair<int, int>> ColourChunks(const std::string& log)
{
    std::vector<std::pair<int, int>> chunks;
    for (const std::string& bytes : OutputReports(log))
        if (bytes.size() >= 10 && bytes.compare(2, 2, "8b") == 0)
            chunks.emplace_back(std::stoi(bytes.substr(4, 2), nullptr, 16),
                std::stoi(bytes.substr(8, 2) + bytes.substr(6, 2), nullptr, 16));
    return chunks;
}

class LightingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"language", "layouts"})
            fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / folder, m_program.Path(folder), fs::copy_options::recursive);
    }
    void TearDown() override
    {
        for (const pid_t pid : m_started)
            KillOnExit end(pid);
    }

    // The program, once the keyboard it finds is connected and the pages are loaded for it.
    pid_t StartConnected()
    {
        m_window.SkipWrittenLines();
        const pid_t pid = Spawn({m_program.Path("keystead")});
        m_started.push_back(pid);
        EXPECT_TRUE(m_window.WaitForLine("status 60", pid));
        EXPECT_TRUE(m_window.WaitUntilReady(pid));
        return pid;
    }

    // Clicks a control of the page (or an item in it) whose change the worker sends to the
    // keyboard: true once the keyboard shows what `reached` asks and the window takes input again.
    bool ClickAndSend(pid_t pid, unsigned id, long long item, const std::function<bool(const KeyboardLighting&)>& reached)
    {
        if (!m_window.ClickOn(id, item))
            return false;
        KeyboardLighting seen;
        const bool sent = WaitUntil([&] { return reached(seen = ReadKeyboard()); });
        EXPECT_TRUE(sent) << "the keyboard shows mode " << seen.mode << " colour " << std::hex << seen.colour;
        return m_window.WaitUntilReady(pid) && sent;
    }

    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_video{"SDL_VIDEODRIVER", "offscreen"};
    testenv::ScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    std::string m_deviceLog = m_user.Root() / "device.log";
    testenv::ScopedEnv m_deviceLogEnv{"KEYSTEAD_DEVICE_LOG", m_deviceLog};
    testenv::ScopedEnv m_uiLog{"KEYSTEAD_UI_LOG", m_user.Root() / "ui.log"};
    ProgramFolder m_program{kDevice, ShippedModels()};
    RunningWindow m_window{kDevice, m_user.Root() / "ui.log"};
    std::vector<pid_t> m_started;
};

// The program loads the default model (the K2 Pro, family B) at start; family A's reports are
// covered against the simulator in the lighting suite.
TEST_F(LightingWindowTest, ChosenModeColourAndPaintedKeysReachTheKeyboard)
{
    const pid_t pid = StartConnected();
    ASSERT_TRUE(m_window.SelectTab(3, "tab 3 Lighting", pid));

    // Breathing with the blue preset.
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kModeList, 2, [](const KeyboardLighting& k) { return k.mode == 2; }));
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kPresets1 + 3, 0,
        [](const KeyboardLighting& k) { return k.mode == 2 && k.colourIndex == 3; }));
    // Static in the green of the default colours.
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kModeList, 4, [](const KeyboardLighting& k) { return k.mode == 4; }));
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kDefaultColours + 2, 0,
        [](const KeyboardLighting& k) { return k.mode == 4 && k.colour == 0x00FF00 && k.colorful == 0; }));

    // Per-key colours: a blue Esc key travels as the whole table in chunks.
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kModeList, 128, [](const KeyboardLighting& k) { return k.mode == 128; }));
    const LayoutKey esc = FindLayoutKey("k2pro_ansi", "Esc");
    ASSERT_GE(esc.keyIndex, 0);
    ASSERT_TRUE(m_window.ClickOn(LightingPage::kDefaultColours + 3)); // the paint colour; nothing is sent
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kPicture, esc.code, [&](const KeyboardLighting& k) {
        return k.customColours.substr(size_t(esc.keyIndex) * 8, 8) == "0000ffff";
    }));
    // The Esc key's colour travels in the first chunk: the table is whole once the last came.
    std::vector<std::pair<int, int>> chunks;
    ASSERT_TRUE(WaitUntil([&] {
        chunks = ColourChunks(m_deviceLog);
        return chunks.size() >= 8 && chunks.back() == std::pair{20, 420};
    }));
    const std::vector<std::pair<int, int>> last(chunks.end() - 8, chunks.end());
    const std::vector<std::pair<int, int>> expected = {
        {60, 0}, {60, 60}, {60, 120}, {60, 180}, {60, 240}, {60, 300}, {60, 360}, {20, 420}};
    EXPECT_EQ(last, expected);

    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// Family A takes the mode in output report 0x88 (mode in byte 3), family B in a feature report.
bool FamilyAModeSent(const std::string& deviceLog, int mode)
{
    char modeHex[3];
    std::snprintf(modeHex, sizeof modeHex, "%02x", mode);
    for (const std::string& bytes : OutputReports(deviceLog))
        if (bytes.size() >= 8 && bytes.compare(2, 2, "88") == 0 && bytes.compare(6, 2, modeHex) == 0)
            return true;
    return false;
}

// The K1 (family A) is configured once picked in the home page's device list: the program
// starts on the default model, loads the K1, finds its keyboard again, and its lighting page
// sends family A's mode report. The next start loads the K1 at once.
TEST_F(LightingWindowTest, PickedModelIsLoadedRememberedAndReachesItsKeyboard)
{
    const testenv::ScopedEnv k1{"KEYSTEAD_DEVICE", "simulated:101:0"};
    pid_t pid = StartConnected();
    ASSERT_TRUE(m_window.SelectTab(0, "tab 0", pid));
    ASSERT_TRUE(m_window.ClickOn(keystead::shell::HomePage::kDeviceList, kK1));
    ASSERT_TRUE(m_window.WaitForLine("model 101", pid));
    ASSERT_TRUE(m_window.WaitForLine("status 60", pid)) << "the K1 was not found again";
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_TRUE(m_window.SelectTab(3, "tab 3 Lighting", pid));
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kModeList, 3, [](const KeyboardLighting& k) { return k.mode == 3; }));
    EXPECT_TRUE(FamilyAModeSent(m_deviceLog, 3));
    ASSERT_TRUE(m_window.RequestExit());
    ASSERT_EQ(WaitExit(pid), 0);

    // Started again: the K1 without a pick, its keyboard connected and its effects sent as family A's.
    ASSERT_TRUE(testenv::WriteFile(m_deviceLog, ""));
    m_window.SkipWrittenLines();
    pid = Spawn({m_program.Path("keystead")});
    m_started.push_back(pid);
    ASSERT_TRUE(m_window.WaitForLine("model 101", pid)) << "the picked model was not loaded at start";
    ASSERT_TRUE(m_window.WaitForLine("status 60", pid));
    ASSERT_TRUE(m_window.WaitUntilReady(pid));
    ASSERT_TRUE(m_window.SelectTab(3, "tab 3 Lighting", pid));
    ASSERT_TRUE(ClickAndSend(pid, LightingPage::kModeList, 5, [](const KeyboardLighting& k) { return k.mode == 5; }));
    EXPECT_TRUE(FamilyAModeSent(m_deviceLog, 5));
    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

} // namespace
