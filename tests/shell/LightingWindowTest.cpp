// The lighting page of the running program on the simulated keyboard: a click on the page
// reaches the keyboard, checked against the simulator's state and the log of reports it
// received. Where the page's controls sit is found by laying the same page out here in a
// window of the program's size.
#include "devicedesc/DeviceConfig.h"
#include "lighting/PageFixture.h"
#include "lumo/DListBox.h"
#include "lumo/KeyboardCtrl.h"
#include "platform/sim/SimulatedKeyboardControl.h"
#include "platform/text/TextCodec.h"
#include "support/RunningWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutFilePath;
using keystead::devicedesc::LightModeEntry;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::NoLayoutTargets;

namespace {

using namespace programrig;
using keystead::lighting::LightingPage;
using Lumo::Point;
using Lumo::Rect;

constexpr const char* kDevice = "Lighting Board";

// The keyboard models of the shipped product configuration.
std::string ShippedModels()
{
    const std::string config = testenv::ReadFile(fs::path(KEYSTEAD_PROGRAM_DIR) / "config.xml").value_or("");
    const auto begin = config.find("<device.info>"), end = config.find("</device.info>");
    return begin == std::string::npos || end == std::string::npos ? "" : config.substr(begin + 13, end - begin - 13);
}

// Where the program's lighting page shows a model's controls.
class PageGeometry {
public:
    PageGeometry(int deviceType, const std::wstring& layoutName)
    {
        NoLayoutTargets targets;
        const auto path = LayoutFilePath(platform::FromUtf8(KEYSTEAD_PROGRAM_DIR), layoutName);
        EXPECT_TRUE(LoadDeviceConfig(deviceType, layoutName, path, m_layout, targets));
        EXPECT_TRUE(m_dialog.Create(Lumo::HWND{}, L"geometry", Lumo::WS_POPUP, 0, Rect(0, 0, 1280, 720)));
        m_dialog.page.Attach(nullptr, &m_layout);
        auto* list = static_cast<Lumo::DListBox*>(m_dialog.page.Control(LightingPage::kModeList));
        for (const LightModeEntry& m : m_layout.lightModes)
            list->AddString(m.name.c_str(), long(m.mode), 0);
    }
    ~PageGeometry() { m_dialog.DestroyWindow(); }

    Point Control(Lumo::UINT id) const { return Centre(m_dialog.page.Control(id)->GetRect()); }
    Point ModeRow(int mode) const
    {
        auto* list = static_cast<Lumo::DListBox*>(m_dialog.page.Control(LightingPage::kModeList));
        return Centre(list->RowRect(list->FindItemData(long(mode))));
    }
    Point Key(int index) const
    {
        Lumo::KeyboardCtrl* picture = m_dialog.page.Picture();
        return Centre(picture->KeyWindowRect(*picture->GetKeyItems().at(size_t(index))));
    }
    // The place of the picture's key `index` in the keyboard's colour table.
    int KeyIndex(int index) const
    {
        return m_layout.keyIndexMap.at(int(m_dialog.page.Picture()->GetKeyItems().at(size_t(index))->keyValue));
    }

private:
    static Point Centre(Rect r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    DeviceLayout m_layout;
    mutable lightingtest::PageDialog m_dialog;
};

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

// The custom colour chunks in the simulator's report log ("<micros> <kind> <interface> <hex>"):
// (length, offset) of each output report 0x8B.
std::vector<std::pair<int, int>> ColourChunks(const std::string& log)
{
    std::vector<std::pair<int, int>> chunks;
    std::istringstream in(testenv::ReadFile(log).value_or(""));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string micros, kind, identity, bytes;
        fields >> micros >> kind >> identity >> bytes;
        if (kind == "O" && bytes.size() >= 10 && bytes.compare(2, 2, "8b") == 0)
            chunks.emplace_back(std::stoi(bytes.substr(4, 2), nullptr, 16),
                std::stoi(bytes.substr(8, 2) + bytes.substr(6, 2), nullptr, 16));
    }
    return chunks;
}

class LightingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"language", "layouts"})
            fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / folder, m_program.Path(folder), fs::copy_options::recursive);
    }

    // Clicks `at` (after `before`, when given) until the keyboard shows what `reached` asks.
    bool ClickUntil(Point at, const std::function<bool(const KeyboardLighting&)>& reached,
        const std::function<void()>& before = {})
    {
        return m_window.ClickUntil(at.x, at.y, [&] {
            for (int poll = 0; poll < 25; ++poll) {
                if (reached(ReadKeyboard()))
                    return true;
                std::this_thread::sleep_for(20ms);
            }
            return false;
        }, before);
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
};

// The program loads the default model (the K2 Pro, family B) at start; family A's reports are
// covered against the simulator in the lighting suite.
TEST_F(LightingWindowTest, ChosenModeColourAndPaintedKeysReachTheKeyboard)
{
    const PageGeometry page(201, L"k2pro_ansi");
    m_window.SkipWrittenLines();
    const pid_t pid = Spawn({m_program.Path("keystead")});
    const KillOnExit end(pid);
    ASSERT_TRUE(m_window.WaitForLine("status 60", pid));
    ASSERT_TRUE(m_window.SelectTab(3, "tab 3 Lighting", pid));

    // Breathing with the blue preset.
    ASSERT_TRUE(ClickUntil(page.ModeRow(2), [](const KeyboardLighting& k) { return k.mode == 2; }));
    ASSERT_TRUE(ClickUntil(page.Control(LightingPage::kPresets1 + 3),
        [](const KeyboardLighting& k) { return k.mode == 2 && k.colourIndex == 3; }));
    // Static in the green of the default colours.
    ASSERT_TRUE(ClickUntil(page.ModeRow(4), [](const KeyboardLighting& k) { return k.mode == 4; }));
    ASSERT_TRUE(ClickUntil(page.Control(LightingPage::kDefaultColours + 2),
        [](const KeyboardLighting& k) { return k.mode == 4 && k.colour == 0x00FF00 && k.colorful == 0; }));

    // Per-key colours: a blue Esc key travels as the whole table in chunks.
    ASSERT_TRUE(ClickUntil(page.ModeRow(128), [](const KeyboardLighting& k) { return k.mode == 128; }));
    const size_t esc = size_t(page.KeyIndex(0)) * 8;
    const Point blue = page.Control(LightingPage::kDefaultColours + 3);
    ASSERT_TRUE(ClickUntil(page.Key(0),
        [&](const KeyboardLighting& k) { return k.customColours.substr(esc, 8) == "0000ffff"; },
        [&] { m_window.Click(blue.x, blue.y); })); // the paint colour; nothing is sent
    // The Esc key's colour travels in the first chunk: the table is whole once the last came.
    std::vector<std::pair<int, int>> chunks;
    for (int poll = 0; poll < 1000; ++poll) {
        chunks = ColourChunks(m_deviceLog);
        if (chunks.size() >= 8 && chunks.back() == std::pair{20, 420})
            break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GE(chunks.size(), 8u);
    const std::vector<std::pair<int, int>> last(chunks.end() - 8, chunks.end());
    const std::vector<std::pair<int, int>> expected = {
        {60, 0}, {60, 60}, {60, 120}, {60, 180}, {60, 240}, {60, 300}, {60, 360}, {20, 420}};
    EXPECT_EQ(last, expected);

    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

// The K1 (family A) is configured once picked in the home page's device list: the program
// starts on the default model, loads the K1, finds its keyboard again, and its lighting page
// sends family A's mode report.
TEST_F(LightingWindowTest, PickedModelIsLoadedAndReachesItsKeyboard)
{
    const testenv::ScopedEnv k1{"KEYSTEAD_DEVICE", "simulated:101:0"};
    const PageGeometry page(101, L"k1_ansi");
    m_window.SkipWrittenLines();
    const pid_t pid = Spawn({m_program.Path("keystead")});
    const KillOnExit end(pid);
    ASSERT_TRUE(m_window.WaitForLine("status 60", pid));

    // The connected K1 is the list's first row (under the status line); the home tab is
    // clicked first each time, as a connection may show another page meanwhile.
    ASSERT_TRUE(m_window.ClickUntil(1280 / 2 + 6, 318 + 19,
        [&] { return m_window.WaitForLine("model 101", pid, 500ms); }, [&] { m_window.Click(40, 100); }))
        << testenv::ReadFile(m_user.Root() / "ui.log").value_or("");
    ASSERT_TRUE(m_window.WaitForLine("status 60", pid)) << "the K1 was not found again";
    ASSERT_TRUE(m_window.SelectTab(3, "tab 3 Lighting", pid));

    ASSERT_TRUE(ClickUntil(page.ModeRow(3), [](const KeyboardLighting& k) { return k.mode == 3; }));
    // Family A takes the mode in output report 0x88 (mode in byte 3), family B in a feature report.
    std::istringstream log(testenv::ReadFile(m_deviceLog).value_or(""));
    bool modeReport = false;
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        std::string micros, kind, identity, bytes;
        fields >> micros >> kind >> identity >> bytes;
        modeReport |= kind == "O" && bytes.size() >= 8 && bytes.compare(2, 2, "88") == 0 && bytes.compare(6, 2, "03") == 0;
    }
    EXPECT_TRUE(modeReport);

    ASSERT_TRUE(m_window.RequestExit());
    EXPECT_EQ(WaitExit(pid), 0);
}

} // namespace
