// The macro tab of the running program on the simulated keyboard: a macro added through the
// window, recorded from the keyboard through the filter, stored, and played by a key through the
// virtual device.
#include "macros/MacroPageIds.h"
#include "store/DataStore.h"
#include "support/FilterKeys.h"
#include "support/RunningWindow.h"
#include "support/SoftKeyLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;
namespace InstanceMessages = keystead::shell::InstanceMessages;

namespace {

using namespace programrig;
using Ids = keystead::macros::MacroPageIds;

// Model description written into the program folder; its name 'Macro K' is also the database name
// that Store() opens.
constexpr const char* kModel =
    "<keyboard name=\"Macro K\" device_type=\"201\" device_info=\"k\"><mode value=\"0\" desc=\"USB\" vid=\"1209\" "
    "pid=\"4B01\" product_name=\"Macro K\" hid_interface=\"HID#VID_1209&amp;PID_4B01&amp;MI_02\"/></keyboard>";
constexpr const char* kDevice = "Macro Board";
// HID usages of A, B and F1, as the simulated keyboard and the input log give them.
constexpr int kUsageA = 4, kUsageB = 5, kUsageF1 = 0x3A;
// Assignment kind under which macro_value holds the id of the macro the key plays.
constexpr int kMacroKind = 3;

class MacroTabProgramTest : public ::testing::Test {
protected:
    // The program reads its texts from a language folder beside it, so the installed one is copied
    // in.
    void SetUp() override
    {
        fs::copy(fs::path(KEYSTEAD_PROGRAM_DIR) / "language", m_program.Path("language"), fs::copy_options::recursive);
    }
    // A test that fails while the program is still running kills it and reaps the child, so it
    // does not outlive the test.
    void TearDown() override
    {
        if (m_pid > 0 && Running(m_pid)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // A line starting with `prefix` after those seen so far, the program still running.
    bool LineAppears(const std::string& prefix, std::chrono::milliseconds within)
    {
        return m_window.WaitForLine(prefix, m_pid, within) && Running(m_pid);
    }
    bool Post(const std::vector<platform::ChannelMessage>& messages) const { return m_window.Post(messages); }
    bool ClickOn(unsigned id) const { return m_window.ClickOn(id); }

    // The model's database as the program keeps it, read beside the running program.
    DataStore& Store()
    {
        // Opened on first use, after the program has started and made the database; the folder is
        // the user's data home, the device name and ' Files/', and the database is the model's
        // name.
        if (!m_store.IsOpened()) {
            const std::string folder = m_user.DataHome() + "/" + kDevice + " Files/";
            m_store.OpenDeviceDatabase(std::wstring(folder.begin(), folder.end()), L"Macro K");
        }
        return m_store;
    }
    std::vector<MacroData> Macros()
    {
        std::vector<MacroData> all;
        Store().GetMacros(all);
        return all;
    }

    // Members are built in order: m_user before the log variables that use its root, and m_uiLog
    // before the variable and the window that read it.
    testenv::FreshUser m_user;
    testenv::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testenv::ScopedEnv m_video{"SDL_VIDEODRIVER", "offscreen"};
    testenv::ScopedEnv m_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
    testenv::ScopedEnv m_device{"KEYSTEAD_DEVICE", "simulated"};
    testenv::ScopedEnv m_control{"KEYSTEAD_DEVICE_CONTROL", std::nullopt};
    testenv::ScopedEnv m_filterControl{"KEYSTEAD_FILTER_CONTROL", std::nullopt};
    testenv::ScopedEnv m_inputLog{"KEYSTEAD_INPUT_LOG", m_user.Root() / "input.log"};
    testenv::ScopedEnv m_filterLog{"KEYSTEAD_FILTER_LOG", m_user.Root() / "filter.log"};
    std::string m_uiLog = m_user.Root() / "ui.log";
    testenv::ScopedEnv m_uiLogEnv{"KEYSTEAD_UI_LOG", m_uiLog};
    ProgramFolder m_program{kDevice, kModel};
    DataStore m_store;
    pid_t m_pid = -1;
    RunningWindow m_window{kDevice, m_uiLog};
};

TEST_F(MacroTabProgramTest, AMacroRecordedFromTheKeyboardIsStoredAndPlaysFromItsKey)
{
    // The program starts on the Keys tab; that UI log line shows it is up before the window is
    // used.
    m_pid = Spawn({m_program.Path("keystead")});
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(LineAppears("tab 1 Keys", 60s));
    ASSERT_TRUE(m_window.WaitUntilReady(m_pid));
    ASSERT_TRUE(m_window.SelectTab(2, "tab 2 Macros", m_pid));
    // The running program stores the added macro; the test polls the database beside it until the
    // macro is there.
    ASSERT_TRUE(ClickOn(Ids::kAddMacro));
    ASSERT_TRUE(WaitUntil([&] { return !Macros().empty(); }));

    // While recording, the filter holds back every key and hands it to the page.
    ASSERT_TRUE(ClickOn(Ids::kStartRecording));
    ASSERT_TRUE(LineAppears("macro recording", 60s));
    // A is retried for up to 30 s; B follows at once, and each key yields a down and an up event.
    ASSERT_TRUE(WaitUntil([] { return KeyHeld(kUsageA); }, 30s));
    ASSERT_TRUE(KeyHeld(kUsageB));
    ASSERT_TRUE(ClickOn(Ids::kStopRecording));
    ASSERT_TRUE(LineAppears("macro recorded", 60s));
    // The macro just added is the last in the store; its four events may reach the database after
    // the log line, so they are polled for up to 10 s.
    const int macro = Macros().back().macro_id;
    std::vector<MacroRecordData> rows;
    ASSERT_TRUE(WaitUntil([&] {
        rows.clear();
        return Store().GetMacroEvents(macro, rows) == 4;
    }, 10s));
    std::vector<std::tuple<std::wstring, int, int>> stored;
    for (const MacroRecordData& row : rows)
        stored.emplace_back(row.desc, row.type, row.value);
    EXPECT_EQ(stored, (std::vector<std::tuple<std::wstring, int, int>>{
                          {L"A", 2, 'A'}, {L"A", 3, 'A'}, {L"B", 2, 'B'}, {L"B", 3, 'B'}}));
    // Only the last event's delay is fixed at 0; the others depend on real key timing.
    EXPECT_EQ(rows.back().delay_time, 0);
    // The input log holds what the virtual device sent, so no A down there means the recorded key
    // was held back.
    const auto typing = softkeylog::Read(m_user.Root() / "input.log").reports;
    EXPECT_EQ(std::count(typing.begin(), typing.end(), softkeylog::KeyDown(kUsageA)), 0)
        << "a recorded key went on to the system";

    // F1 plays the macro once the page's next save has handed the key table over.
    KeyMacroData key;
    // The assignment is written into the database beside the program, and the running program
    // takes it up only with the save click that follows.
    key.profile = 1;
    key.key_code = kUsageF1;
    key.macro_type = kMacroKind;
    key.macro_value = macro;
    ASSERT_GT(Store().SaveKeyAssignment(key), 0);
    ASSERT_TRUE(ClickOn(Ids::kSaveEvents));
    ASSERT_TRUE(WaitUntil([] { return KeyHeld(kUsageF1); }));
    // One play is A down, a release report, B down and another release; this run is searched for,
    // in order and unbroken, anywhere in the log for up to 20 s.
    const std::vector<std::string> played = {softkeylog::KeyDown(kUsageA), softkeylog::Released(1),
                                             softkeylog::KeyDown(kUsageB), softkeylog::Released(1)};
    EXPECT_TRUE(WaitUntil([&] {
        const auto reports = softkeylog::Read(m_user.Root() / "input.log").reports;
        return std::search(reports.begin(), reports.end(), played.begin(), played.end()) != reports.end();
    }, 20s)) << "the macro did not play through the virtual device";

    // The exit request goes through the instance channel, and the program must end with code 0
    // after playing.
    ASSERT_TRUE(Post({{InstanceMessages::kExitRequest, 0, InstanceMessages::kExitCode}}));
    EXPECT_EQ(WaitExit(m_pid), 0);
}

} // namespace
