/*
 * Drives the soft-key path through SoftKeyFixture. Assign stores assignments, StartUp brings up
 * the executor, and RefreshKeyTable loads the table into the simulated filter. Physical presses a
 * key and returns whether the filter held it back, and TakeReports collects what was injected.
 * Parameterised suites pin the exact reports for each key kind and for the fifteen shortcut
 * sequences with their pauses. Other tests cover the control sequence of a refresh, the 256-entry
 * table limit, device loss, start-up and shut-down, the row functions run for the window, and key
 * recording.
 */
#include "SoftKeyFixture.h"

#include "keycodes/KeyFunction.h"
#include "platform/text/TextCodec.h"
#include "support/TestEnvironment.h"

#include <filesystem>

using keystead::store::KeyMacroData;

using keystead::softkeys::BuildKeyTable;
using keystead::softkeys::DriverInstaller;
using keystead::softkeys::ProcessRunner;

namespace KeyKind = keystead::keycodes::KeyKind;

using expect::Concat;
using expect::Consumer;
using expect::Keys;
using expect::Mouse;
using platform::InjectionReport;

namespace {

constexpr int kKey = 0x3A;  // the physical key that gets the assignment (F1)

// One key kind and value with the reports expected on press and on release. An empty list means
// the key injects nothing.
struct KindCase {
    const char* name;
    int kind;
    int value;
    std::vector<InjectionReport> onPress;
    std::vector<InjectionReport> onRelease;
};

class KindTest : public SoftKeyFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, PressAndReleaseInjectExactReports)
{
    const KindCase& c = GetParam();
    Assign(kKey, c.kind, c.value);
    StartUp();
    // A refresh injects a release of everything. The TakeReports that follows discards it, so only
    // the key's own reports are compared.
    m_exec->RefreshKeyTable();
    TakeReports();

    EXPECT_TRUE(Physical(kKey, true));
    EXPECT_EQ(TakeReports(), c.onPress);
    EXPECT_TRUE(Physical(kKey, false));
    EXPECT_EQ(TakeReports(), c.onRelease);
    // A single key press injects without any pause.
    EXPECT_TRUE(m_clock.Pauses().empty());
}

// Keyboard values up to 231 go out as usages. 232, 234 and 249 become consumer reports instead,
// and 250 gives nothing. Mouse values 1, 2, 3, 7 and 8 set bits 0x01, 0x04, 0x02, 0x10 and 0x08,
// while value 4 gives nothing. Disabled, Launch and KeyHigh inject nothing on either edge.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindTest,
    ::testing::Values(
        KindCase{"KeyA", KeyKind::Key, 4, {Keys({4})}, {Keys({})}},
        KindCase{"KeyRightGui", KeyKind::Key, 231, {Keys({231})}, {Keys({})}},
        KindCase{"ConsumerVolumeUp", KeyKind::Key, 234, {Consumer(0x00E9)}, {Consumer(0)}},
        KindCase{"ConsumerMediaPlayer", KeyKind::Key, 232, {Consumer(0x0183)}, {Consumer(0)}},
        KindCase{"ConsumerMyComputer", KeyKind::Key, 249, {Consumer(0x0194)}, {Consumer(0)}},
        KindCase{"CodeAboveConsumerRange", KeyKind::Key, 250, {}, {}},
        KindCase{"MouseLeft", KeyKind::Mouse, 1, {Mouse(0x01)}, {Mouse(0)}},
        KindCase{"MouseMiddle", KeyKind::Mouse, 2, {Mouse(0x04)}, {Mouse(0)}},
        KindCase{"MouseRight", KeyKind::Mouse, 3, {Mouse(0x02)}, {Mouse(0)}},
        KindCase{"MouseForward", KeyKind::Mouse, 7, {Mouse(0x10)}, {Mouse(0)}},
        KindCase{"MouseBack", KeyKind::Mouse, 8, {Mouse(0x08)}, {Mouse(0)}},
        KindCase{"MouseUnknownCode", KeyKind::Mouse, 4, {}, {}},
        KindCase{"Disabled", KeyKind::Disabled, 1, {}, {}},
        KindCase{"LaunchKindOnKey", KeyKind::Launch, 5, {}, {}},
        KindCase{"KeyHigh", KeyKind::KeyHigh, 600, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fifteen shortcuts as usage steps (+ press, - release), written out independently.
struct ShortcutCase {
    int number;
    std::vector<int> steps;
};

class ShortcutTest : public SoftKeyFixture, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, PressPlaysWholeSequenceWithTenMsStepsThenReleasesAll)
{
    // The expected reports are rebuilt from the steps. Each step adds a usage to, or removes one
    // from, the set held down and yields one keyboard report. For example, {Ctrl, 4, -4, -Ctrl}
    // gives four reports, then the release of everything, with three 10 ms pauses.
    const ShortcutCase& c = GetParam();
    Assign(kKey, KeyKind::Shortcut, c.number);
    StartUp();
    m_exec->RefreshKeyTable();
    TakeReports();

    EXPECT_TRUE(Physical(kKey, true));
    std::vector<InjectionReport> expected;
    std::set<int> down;
    for (int step : c.steps) {
        if (step > 0)
            down.insert(step);
        else
            down.erase(-step);
        InjectionReport r = Keys({});
        for (int u : down)
            r.bytes[3 + u / 8] |= static_cast<uint8_t>(1u << (u % 8));
        expected.push_back(r);
    }
    EXPECT_EQ(TakeReports(), Concat({expected, expect::ReleaseAll()}));
    // Pauses fall only between reports, so there is one fewer pause than steps.
    EXPECT_EQ(m_clock.Pauses(), std::vector<int>(c.steps.size() - 1, 10));

    m_clock.ClearPauses();
    EXPECT_TRUE(Physical(kKey, false));
    // The whole sequence already played on press, so the release injects nothing.
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_TRUE(m_clock.Pauses().empty());
}

// The keyboard usages of left Ctrl, left Alt and left Gui.
constexpr int Ctrl = 224, Alt = 226, Gui = 227;
INSTANTIATE_TEST_SUITE_P(
    All, ShortcutTest,
    ::testing::Values(ShortcutCase{1, {Ctrl, 4, -4, -Ctrl}}, ShortcutCase{2, {Ctrl, 6, -6, -Ctrl}},
                      ShortcutCase{3, {Ctrl, 27, -27, -Ctrl}}, ShortcutCase{4, {Ctrl, 25, -25, -Ctrl}},
                      ShortcutCase{5, {Ctrl, 29, -29, -Ctrl}}, ShortcutCase{6, {Ctrl, 22, -22, -Ctrl}},
                      ShortcutCase{7, {Gui, 8, -8, -Gui}}, ShortcutCase{8, {Gui, 15, -15, -Gui}},
                      ShortcutCase{9, {Gui, 7, -7, -Gui}}, ShortcutCase{10, {Alt, 43, -43, -Alt}},
                      ShortcutCase{11, {Gui, 16, -16, -Gui}}, ShortcutCase{12, {Ctrl, 26, -26, -Ctrl}},
                      ShortcutCase{13, {Alt, 44, 27, -27, -44, -Alt}},
                      ShortcutCase{14, {Alt, 44, 17, -17, -44, -Alt}}, ShortcutCase{15, {Alt, 61, -61, -Alt}}),
    [](const auto& info) { return "Shortcut" + std::to_string(info.param.number); });

TEST_F(SoftKeyFixture, ShortcutOutsideTableDoesNothing)
{
    // Shortcut numbers run from 1 to 15, so 16 has no sequence and the press injects nothing.
    Assign(kKey, KeyKind::Shortcut, 16);
    StartUp();
    m_exec->RefreshKeyTable();
    TakeReports();
    EXPECT_TRUE(Physical(kKey, true));
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(SoftKeyFixture, MacroKeyIsQueuedOnPressOnly)
{
    Assign(kKey, KeyKind::Macro, 42);
    StartUp();
    m_exec->RefreshKeyTable();
    TakeReports();
    Physical(kKey, true);
    Physical(kKey, false);
    Physical(kKey, true);
    // Each press queues the macro number and releases queue nothing, so two presses give {42, 42}
    // and no reports.
    EXPECT_EQ(m_host.Queued(), (std::vector<int>{42, 42}));
    EXPECT_TRUE(TakeReports().empty());
}

// Kinds 8 to 11 run on the main window's thread: the key asks for its row once per press, on key
// down, also when a second press arrives without a release between.
TEST_F(SoftKeyFixture, KeyDataKeysAskTheWindowOncePerPress)
{
    const int kinds[] = {KeyKind::Launch, KeyKind::WebAddress, KeyKind::TypeText, KeyKind::SwitchProfile};
    // kKey to kKey + 3 each get a kind, with row ids 100 to 103 in the same order.
    for (int i = 0; i < 4; ++i)
        Assign(kKey + i, kinds[i], 100 + i);
    StartUp();
    m_exec->RefreshKeyTable();
    TakeReports();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Physical(kKey + i, true));
        EXPECT_TRUE(Physical(kKey + i, true));
        EXPECT_EQ(m_host.Posted().size(), size_t(i + 1)) << "one request per press, at once";
        EXPECT_TRUE(Physical(kKey + i, false));
    }
    EXPECT_EQ(m_host.Posted(), (std::vector<int>{100, 101, 102, 103}));
    Physical(kKey, true);
    EXPECT_EQ(m_host.Posted().back(), 100) << "the next press runs it again";
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_TRUE(m_shell.opened.empty()) << "nothing runs on the monitor thread";
}

TEST_F(SoftKeyFixture, KeysWithoutAssignmentOrOfOtherProfilesPassThrough)
{
    Assign(kKey, KeyKind::Key, 5);
    // This key is assigned only in profile 2, so the profile 1 table misses it. Like the
    // unassigned 0x04 it passes through, and only kKey is held back.
    Assign(0x3B, KeyKind::Key, 6, /*profile*/ 2);
    StartUp();
    m_exec->RefreshKeyTable();
    EXPECT_FALSE(Physical(0x3B, true));
    EXPECT_FALSE(Physical(0x04, true));
    EXPECT_EQ(m_filter->HeldBackCodes(), (std::set<uint16_t>{kKey}));
}

TEST_F(SoftKeyFixture, RefreshSendsZeroTableThenTableThenBothControlsAndRestartsMonitor)
{
    Assign(0x04, KeyKind::Key, 5);
    Assign(0x2C, KeyKind::Disabled, 1);
    StartUp();
    TakeReports();
    m_exec->RefreshKeyTable();

    // The expected order is a 256-byte zero table, the 1024-byte table, the loaded control and
    // then the applied control.
    const auto controls = m_filter->Controls();
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0].code, platform::kFilterSetKeyTable);
    EXPECT_EQ(controls[0].input, std::vector<uint8_t>(256, 0));
    EXPECT_EQ(controls[1].code, platform::kFilterSetKeyTable);
    // The table has 256 entries of four bytes each: code low byte, code high byte, 7, 0x02.
    std::vector<uint8_t> table(1024, 0);
    // Entries in store order: code little-endian, 7, 0x02.
    std::vector<KeyMacroData> rows;
    m_store.GetLayerAssignments(1, 0, rows);
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Both codes are below 0x100, so only the low byte is set and byte 4i + 1 stays zero.
        table[4 * i] = static_cast<uint8_t>(rows[i].key_code);
        table[4 * i + 2] = 7;
        table[4 * i + 3] = 0x02;
    }
    EXPECT_EQ(controls[1].input, table);
    EXPECT_EQ(controls[2].code, platform::kFilterTableLoaded);
    EXPECT_EQ(controls[3].code, platform::kFilterTableApplied);
    EXPECT_TRUE(m_monitor->IsMonitorRunning());
    // Whatever was injected before is released first.
    EXPECT_EQ(TakeReports(), expect::ReleaseAll());
}

TEST_F(SoftKeyFixture, RefreshOfEmptyLayerSendsTwoZeroTables)
{
    StartUp();
    m_exec->RefreshKeyTable();
    const auto controls = m_filter->Controls();
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0].input, std::vector<uint8_t>(256, 0));
    // With no rows the second table is all zeros, yet the monitor still runs.
    EXPECT_EQ(controls[1].input, std::vector<uint8_t>(1024, 0));
    EXPECT_TRUE(m_monitor->IsMonitorRunning());
    EXPECT_TRUE(m_exec->KeyMap().empty());
}

TEST_F(SoftKeyFixture, KeyHeldAcrossTableChangeIsReleased)
{
    Assign(kKey, KeyKind::Key, 4);
    StartUp();
    m_exec->RefreshKeyTable();
    Physical(kKey, true);
    TakeReports();
    m_exec->RefreshKeyTable();  // e.g. a page change while the key is down
    EXPECT_EQ(TakeReports(), expect::ReleaseAll());
    // Its release still reaches the program and leaves nothing down.
    EXPECT_TRUE(Physical(kKey, false));
    // After the release of everything, the key's release yields only an empty keyboard report.
    EXPECT_EQ(TakeReports(), (std::vector<InjectionReport>{Keys({})}));
}

TEST(KeyTableTest, OnlyTheFirst256AssignmentsFitAndAreExecuted)
{
    // The rows have codes 0x100 to 0x22B. BuildKeyTable keeps only the first 256 rows, both in
    // keyMap and in the table.
    std::vector<KeyMacroData> rows(300);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].key_code = static_cast<int>(0x100 + i);
    std::map<int, KeyMacroData> keyMap;
    const platform::KeyTable table = BuildKeyTable(rows, keyMap);
    EXPECT_EQ(keyMap.size(), 256u);
    EXPECT_EQ(keyMap.count(0x100 + 255), 1u);
    EXPECT_EQ(keyMap.count(0x100 + 256), 0u);
    const auto bytes = table.Bytes();
    // Entry 0 holds code 0x100, stored low byte first as 00 01. Entry 255 sits at bytes 1020 to
    // 1023.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[1020], 0xFF);  // entry 255: code 0x1FF
    EXPECT_EQ(bytes[1021], 0x01);
    EXPECT_EQ(bytes[1022], 7);
    EXPECT_EQ(bytes[1023], 0x02);
}

TEST_F(SoftKeyFixture, InjectionIsSkippedWhileDeviceIsGoneAndResumesWhenItReturns)
{
    Assign(kKey, KeyKind::Key, 4);
    Assign(0x3B, KeyKind::Macro, 9);
    StartUp();
    m_exec->RefreshKeyTable();
    TakeReports();

    // Present: no search per key.
    const int searches = m_device->Searches();
    Physical(kKey, true);
    Physical(kKey, false);
    EXPECT_EQ(m_device->Searches(), searches);
    EXPECT_EQ(TakeReports(), (std::vector<InjectionReport>{Keys({4}), Keys({})}));

    // Only the first write finds the device gone. Further key reports are dropped without a write,
    // while macro numbers still queue.
    m_device->SetPresent(false);
    Physical(kKey, true);   // the write fails: the device is found gone
    Physical(kKey, false);  // skipped without a write
    Physical(0x3B, true);   // macros are still queued
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(m_host.Queued(), std::vector<int>{9});

    m_device->SetPresent(true);
    // Once the device is back, the next press injects at once, and the release that was dropped
    // earlier is not replayed.
    Physical(kKey, true);
    EXPECT_EQ(TakeReports(), (std::vector<InjectionReport>{Keys({4})}));
}

TEST_F(SoftKeyFixture, StartUpWithDevicePresentRegistersHandlerAndReleasesAll)
{
    // The runner counts its calls and reports success. Zero calls shows that nothing is installed
    // while the device is present.
    struct NoRunner : ProcessRunner {
        bool RunAndWait(const std::wstring&, const std::vector<std::wstring>&) override
        {
            ++runs;
            return true;
        }
        int runs = 0;
    } runner;
    DriverInstaller installer(*m_vhid, runner, L"/nonexistent", {});
    ASSERT_TRUE(m_exec->Start(installer));
    EXPECT_EQ(runner.runs, 0);
    EXPECT_EQ(TakeReports(), expect::ReleaseAll());
    // Start registers exactly one proxy with the monitor.
    EXPECT_EQ(m_monitor->ProxyCount(), 1u);
    EXPECT_TRUE(m_monitor->IsFilterOpen());
    EXPECT_FALSE(m_monitor->IsMonitorRunning());  // no table before the first refresh
    EXPECT_TRUE(m_filter->Controls().empty());
}

TEST_F(SoftKeyFixture, StartUpFailsWhenDriversCannotBeInstalled)
{
    m_device->SetPresent(false);
    // The device is absent and every run fails, so Start returns false without registering a
    // proxy.
    struct NoRunner : ProcessRunner {
        bool RunAndWait(const std::wstring&, const std::vector<std::wstring>&) override { return false; }
    } runner;
    DriverInstaller installer(*m_vhid, runner, L"/nonexistent", {});
    EXPECT_FALSE(m_exec->Start(installer));
    EXPECT_EQ(m_monitor->ProxyCount(), 0u);
}

TEST_F(SoftKeyFixture, ShutDownEmptiesTableAndReleasesEverythingForGood)
{
    Assign(kKey, KeyKind::Key, 4);
    StartUp();
    m_exec->RefreshKeyTable();
    Physical(kKey, true);
    TakeReports();

    m_exec->ShutDown();
    EXPECT_FALSE(m_monitor->IsMonitorRunning());
    // The last control is a 256-byte zero table, and no key is held back afterwards.
    EXPECT_EQ(m_filter->Controls().back().input, std::vector<uint8_t>(256, 0));
    EXPECT_TRUE(m_filter->HeldBackCodes().empty());
    EXPECT_EQ(TakeReports(), expect::ReleaseAll());
    // A late injection (a macro still playing on the worker) is refused.
    m_vhid->PressKey(4, true);
    EXPECT_TRUE(TakeReports().empty());
}

// A stored row with its type, desc and param, plus the targets expected to be opened and the
// profiles expected to be switched to.
struct OtherDataCase {
    const char* name;
    int type;
    std::wstring desc;
    std::wstring param;
    std::vector<std::wstring> opened;
    std::vector<int> switched;
};

class OtherDataTest : public SoftKeyFixture, public ::testing::WithParamInterface<OtherDataCase> {};

TEST_P(OtherDataTest, MessageRunsTheRowsFunction)
{
    const auto& c = GetParam();
    const int id = m_store.AddKeyOtherData(c.desc, c.param, c.type);
    ASSERT_GT(id, 0);
    StartUp();
    m_exec->RunKeyOtherData(id);
    EXPECT_EQ(m_shell.opened, c.opened);
    // None of these cases starts a program directly; only the shell's opener is used.
    EXPECT_TRUE(m_shell.started.empty());
    EXPECT_EQ(m_host.switchedTo, c.switched);
    EXPECT_TRUE(TakeReports().empty());
}

// A program file runs by itself; the desktop's opener would only show it. Files that cannot be
// executed and folders still go to the opener.
TEST_F(SoftKeyFixture, LaunchRunsAnExecutableFileAndOpensEverythingElse)
{
    testenv::TempFolder dir;
    const std::string program = dir / "tool", document = dir / "notes.txt";
    testenv::WriteFile(program, "#!/bin/sh\n");
    testenv::WriteFile(document, "notes\n");
    // owner_all replaces the permission bits and gives the owner execute permission, so only this
    // file counts as executable.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::wstring wide = platform::FromUtf8(program), doc = platform::FromUtf8(document),
                       folder = platform::FromUtf8(dir.Path());
    StartUp();
    for (const std::wstring& target : {wide, doc, folder})
        m_exec->RunKeyOtherData(m_store.AddKeyOtherData(L"x", target, KeyKind::Launch));
    EXPECT_EQ(m_shell.started, std::vector<std::wstring>{wide});
    EXPECT_EQ(m_shell.opened, (std::vector<std::wstring>{doc, folder}));
}

INSTANTIATE_TEST_SUITE_P(
    Types, OtherDataTest,
    ::testing::Values(
        OtherDataCase{"LaunchOpensParam", 8, L"tool", L"/usr/bin/tool", {L"/usr/bin/tool"}, {}},
        OtherDataCase{"AddressGetsWwwPrefix", 9, L"example.com", L"", {L"http://www.example.com"}, {}},
        OtherDataCase{"AddressWithWwwUnchanged", 9, L"news.www.example.com/x", L"", {L"http://news.www.example.com/x"}, {}},
        OtherDataCase{"AddressWithSchemeKept", 9, L"https://www.example.com", L"", {L"https://www.example.com"}, {}},
        OtherDataCase{"SwitchProfile", 11, L"Gaming", L"7", {}, {7}},
        OtherDataCase{"UnknownType", 12, L"x", L"y", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoftKeyFixture, MessageForMissingRowDoesNothing)
{
    StartUp();
    // No row 999 exists, so nothing is opened and the clipboard is not touched.
    m_exec->RunKeyOtherData(999);
    EXPECT_TRUE(m_shell.opened.empty());
    EXPECT_TRUE(m_clipboard.log.empty());
}

TEST_F(SoftKeyFixture, TypeTextPastesThroughClipboardAndCtrlV)
{
    // A TypeText row with empty desc does nothing. Otherwise desc is put on the clipboard, Ctrl+V
    // (usages 224 and 25) is pressed and released, a 100 ms pause is taken, and the clipboard is
    // cleared.
    const int id = m_store.AddKeyOtherData(L"héllo wörld", L"", 10);
    const int empty = m_store.AddKeyOtherData(L"", L"", 10);
    StartUp();
    TakeReports();
    m_exec->RunKeyOtherData(empty);
    EXPECT_TRUE(m_clipboard.log.empty());

    m_exec->RunKeyOtherData(id);
    EXPECT_EQ(m_clipboard.log, (std::vector<std::wstring>{L"set:héllo wörld", L"clear"}));
    EXPECT_EQ(TakeReports(), (std::vector<InjectionReport>{Keys({224}), Keys({224, 25}), Keys({224}), Keys({})}));
    EXPECT_EQ(m_clock.Pauses(), std::vector<int>{100});
}

TEST_F(SoftKeyFixture, KeysPressedFromOutsideTakeTheWholeKeyPath)
{
    Assign(kKey, KeyKind::Key, 4);
    StartUp();
    m_exec->RefreshKeyTable();
    TakeReports();

    // Each reply comes once the program has handled the key.
    EXPECT_EQ(m_filter->RunCommand("press 0x3A"), "held\n");
    EXPECT_EQ(TakeReports(), (std::vector<InjectionReport>{Keys({4})}));
    // kKey is held and injects usage 4, while 5 has no assignment and passes. release-all reports
    // that it released two keys.
    EXPECT_EQ(m_filter->RunCommand("press 5"), "passed\n");
    EXPECT_EQ(m_filter->RunCommand("release-all"), "released 2\n");
    EXPECT_EQ(TakeReports(), (std::vector<InjectionReport>{Keys({})}));
    // 58 is 0x3A in decimal. After release-all the key is no longer held, so its release passes.
    EXPECT_EQ(m_filter->RunCommand("release 58"), "passed\n");  // nothing is down any more
    // A missing or malformed number, a value over the 16-bit range, or an unknown verb each get a
    // reply that starts with error.
    for (const char* bad : {"press", "press 0x", "press 70000", "press 4x", "hold 4"})
        EXPECT_EQ(m_filter->RunCommand(bad).rfind("error", 0), 0u) << bad;
}

} // namespace

// While a sink is set, every key, assigned or not, is held back and handed to the sink instead of
// being injected. Setting an empty function restores the table, where only kKey is held and
// injects usage 5.
TEST_F(SoftKeyFixture, RecordingHoldsBackEveryKeyForTheSinkAndThenTheKeyTableReturns)
{
    Assign(kKey, KeyKind::Key, 5);
    StartUp();
    m_exec->RefreshKeyTable();
    // The sink writes seen while the test reads it, so both sides take the mutex.
    std::mutex mutex;
    std::vector<std::pair<int, bool>> seen;
    m_exec->RecordKeys([&](uint16_t code, bool pressed) {
        std::lock_guard lock(mutex);
        seen.emplace_back(code, pressed);
    });
    TakeReports();
    EXPECT_TRUE(Physical(kKey, true)) << "an assigned key goes to the recording, not to its assignment";
    EXPECT_TRUE(Physical(kKey, false));
    EXPECT_TRUE(Physical(0x28, true)) << "so does a key without an assignment";
    EXPECT_TRUE(Physical(231, true));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{kKey, true}, {kKey, false}, {0x28, true}, {231, true}}));
    }
    EXPECT_TRUE(TakeReports().empty());

    m_exec->RecordKeys({});
    EXPECT_FALSE(Physical(0x29, true)) << "a key without an assignment passes again";
    EXPECT_EQ(m_filter->HeldBackCodes(), (std::set<uint16_t>{kKey}));
    TakeReports();
    EXPECT_TRUE(Physical(kKey, true));
    EXPECT_EQ(TakeReports(), std::vector<platform::InjectionReport>{expect::Keys({5})});
}
