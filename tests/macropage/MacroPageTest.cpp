// The macro page through window input: recording in each delay mode, event edits stored at
// once, copies with unique names, and the recorded macro played through the virtual device.
#include "keypage/KeyPageTestSupport.h"
#include "softkeys/Reports.h"

#include "lumo/CRecordList.h"
#include "lumo/DListBox.h"
#include "lumo/MEdit.h"
#include "lumo/Manager.h"
#include "macros/MacroModel.h"
#include "macros/MacroPage.h"
#include "macros/MacroPlayer.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <chrono>
#include "support/TestLanguage.h"

using keystead::base::ItemListView;
using keystead::macros::DuplicateMacro;
using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

using keystead::softkeys::VHidev;

using namespace Lumo;
using namespace keypagetest;
using keystead::macros::MacroPage;
using keystead::macros::MacroPlayer;

namespace {

// Control id given to the tab layout the page builds into; Control() finds the page's controls
// under it.
constexpr UINT kContainer = 900;
// SDL scancodes of A and B; Key() packs them into bits 16 and up of the key message's lParam,
// beside a repeat count of 1.
constexpr int kSdlA = 4, kSdlB = 5;

// A window holding the page as the main window does: its container, its notifications and keys.
class PageWindow : public MDialog {
public:
    explicit PageWindow(MacroPage& page) : m_page(page) {}
    // Builds the container at the page's usual place in the 1280 by 720 window and lets the page
    // create its controls inside it, so their ids resolve through kContainer.
    void InitUI(Rect client) override
    {
        m_pm.SetPaintPause(0);
        auto* container = static_cast<MTabLayout*>(CreateControl(L"MTabLayout", kContainer, Rect(80, 50, 1279, 719)));
        m_page.Create(*container, client);
    }
    // Control notifications go only to the page; 1 tells the dialog the page handled one.
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        return m_page.OnControlMessage(id, code, wParam, lParam) ? 1 : 0;
    }
    // Raw window messages, such as the key messages Key() sends, reach the page first; only those
    // it does not take fall through to the dialog.
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (m_page.OnPageMessage(message, wParam, lParam))
            return 0;
        return MDialog::OnWindowMessage(message, wParam, lParam);
    }

private:
    MacroPage& m_page;
};

// The program around the page; an import stores a copy of the first macro and lists it, as the
// exchange commands do with a file.
struct Host : keystead::macros::MacroPageHost {
    explicit Host(DataStore& store) : store(store) {}
    void KeyTableChanged() override { ++keyTableChanges; }
    void EnablePageTabs(bool enabled) override { tabs.push_back(enabled); }
    void CaptureKeyboard(bool on) override { capture.push_back(on); }
    int ShowMessageBox(const std::wstring& message, const std::wstring&, int) override
    {
        shown.push_back(message);
        return 1;
    }
    // Records the item data of the list's selected row, the page's macro id, or 0 when list has
    // not been set.
    void ExportMacro() override { exported.push_back(list ? int(list->GetItemData(list->GetCurSel())) : 0); }
    // Copies the macro stored with id 1 with no taken names given, which gives 'M - 1' in these
    // tests; the new row carries the copy's id as its item data. It fails without a list, when the
    // copy returns an id of 0 or less, or when its header cannot be read.
    bool ImportMacro() override
    {
        const int id = DuplicateMacro(store, 1, {});
        MacroData header;
        if (!list || id <= 0 || !store.GetMacro(id, header))
            return false;
        list->AddString(header.name, id, 0);
        return true;
    }

    DataStore& store;
    // Set in SetUp to the page's own list, so export and import work on what the page shows.
    ItemListView* list = nullptr;
    // Each call from the page is logged in order, so tests can check both what was called and in
    // which order, such as tabs going off then on.
    int keyTableChanges = 0;
    std::vector<bool> tabs;
    std::vector<bool> capture;
    std::vector<std::wstring> shown;
    std::vector<int> exported;
};

// Members are built in declaration order: the store before the host that refers to it, now before
// the page whose clock reads it, and the page before the window that wraps it.
struct MacroPageTest : ::testing::Test {
    // Installs a language table for the test's lifetime; entry 331 is the word the page uses in
    // new macro names, as the delete test shows with 'Macro 1'.
    testenv::ScopedLanguage language{1033, "31=Copy\n304=Key\n321=Start recording\n322=Stop recording\n331=Macro\n"};
    DataStore store;
    Host host{store};
    int64_t now = 1000;
    // The page's clock is the fixture's now, which Key() sets before each key message, so recorded
    // delays come from the times the test gives and not from real time.
    MacroPage page{store, host, [this] { return now; }};
    PageWindow window{page};
    int macro = 0;

    // The database and its first macro 'M' exist before the window is created, so the page lists M
    // from the start; host.list is set before any button can call the host.
    void SetUp() override
    {
        Manager::SetSkinFolder(L"" KEYSTEAD_PROGRAM_DIR "/skins/theme1/");
        ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
        macro = store.AddMacro(L"M");
        host.list = &page.MacroList();
        ASSERT_TRUE(window.Create(HWND{}, L"Macros", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, Rect(0, 0, 1280, 720)));
        PumpMessages();
    }
    // Pumps the destroy messages while the skin folder is still set, then clears the folder that
    // the next SetUp sets again.
    void TearDown() override
    {
        window.DestroyWindow();
        PumpMessages();
        Manager::SetSkinFolder(L"");
    }

    HWND Hwnd() { return window.GetSafeHwnd(); }
    // Controls are looked up under the container, not the dialog, because the page creates them
    // there.
    MControl& Control(UINT id) { return *window.GetControl(kContainer)->GetControl(id); }
    CRecordList& Events() { return dynamic_cast<CRecordList&>(Control(MacroPage::kEventList)); }
    DListBox& Macros() { return dynamic_cast<DListBox&>(Control(MacroPage::kMacroList)); }
    // Presses the centre of the control and pumps messages, so the page has responded before the
    // caller checks anything.
    void Click(UINT id)
    {
        Press(Hwnd(), Centre(Control(id).GetRect()));
        PumpMessages();
    }
    // The message is sent, not posted, so the page has handled it at the time set in now before
    // Key() returns.
    void Key(int sdlScancode, UINT vk, bool down, int64_t at)
    {
        now = at;
        SendMessageW(Hwnd(), down ? WM_KEYDOWN : WM_KEYUP, vk, LPARAM(1 | (sdlScancode << 16)));
    }
    // Types into a field (after clearing it) and ends the edit by pressing elsewhere.
    void TypeInto(UINT id, const char* text)
    {
        Click(id);
        // Five backspaces clear any value of up to five characters, enough for every field these
        // tests type into.
        for (int i = 0; i < 5; ++i)
            SendMessageW(Hwnd(), WM_KEYDOWN, VK_BACK, 1);
        for (const char* c = text; *c; ++c)
            SendMessageW(Hwnd(), WM_CHAR, WPARAM(*c), 1);
        // Clicking the macro list moves focus away, which is what ends the edit.
        Click(MacroPage::kMacroList);
        // The field's editor closes on a timer once the focus has left it.
        auto& field = dynamic_cast<MEdit&>(Control(id));
        // Pumps messages until the editor closes, giving up after 10 seconds, so a stuck editor
        // fails the assertion instead of hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (field.IsEditFocused() && std::chrono::steady_clock::now() < end) {
            Message m;
            if (GetMessageW(m))
                DispatchMessageW(m);
        }
        ASSERT_FALSE(field.IsEditFocused());
    }
    // Presses a row of the event list, in the delay column when asked.
    void PressEvent(int row, bool delayColumn = false)
    {
        const Rect r = Events().GetRect();
        // x lands 20 px into the delay column or 40 px into the row; y is the middle of the row,
        // counting rows from the list's top.
        const int x = r.left + (delayColumn ? CRecordList::kDelayLeft + 20 : 40);
        Press(Hwnd(), Point(x, r.top + Events().GetItemHeight() * row + Events().GetItemHeight() / 2));
    }
    // The stored events as (name, type, code, delay), in record_index order.
    std::vector<std::tuple<std::wstring, int, int, int>> Stored(int id)
    {
        std::vector<MacroRecordData> rows;
        store.GetMacroEvents(id, rows);
        std::vector<std::tuple<std::wstring, int, int, int>> out;
        // Also checks that record_index runs 0, 1, 2 with no gap, so every edit must leave the
        // stored events numbered in order.
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].record_index, int(i));
            out.emplace_back(rows[i].desc, rows[i].type, rows[i].value, rows[i].delay_time);
        }
        return out;
    }
    // A held A with an auto-repeat, then a quick B: recorded between the start and stop buttons.
    void RecordAThenB()
    {
        // Start hides itself and shows Stop in its place while recording.
        Click(MacroPage::kStartRecording);
        EXPECT_FALSE(Control(MacroPage::kStartRecording).IsVisible());
        EXPECT_TRUE(Control(MacroPage::kStopRecording).IsVisible());
        // Times in ms: A down at 5000, a repeated A down at 5100 that adds no event, A up at 5300,
        // B down at 5400, B up at 5450. Recorded delays are the gaps to the next stored event:
        // 300, 100, 50, and 0 for the last.
        Key(kSdlA, 'A', true, 5000);
        Key(kSdlA, 'A', true, 5100); // auto-repeat
        Key(kSdlA, 'A', false, 5300);
        Key(kSdlB, 'B', true, 5400);
        Key(kSdlB, 'B', false, 5450);
        Click(MacroPage::kStopRecording);
    }
};

} // namespace

TEST_F(MacroPageTest, RecordingStoresTheKeysWithDelaysAsEachModeSetsThem)
{
    struct Case {
        UINT radio;
        const wchar_t* fixed;
        std::vector<int> delays;
    } cases[] = {
        {MacroPage::kRecordedDelays, L"10", {300, 100, 50, 0}},
        {MacroPage::kNoDelays, L"10", {0, 0, 0, 0}},
        {MacroPage::kFixedDelay, L"25", {25, 25, 25, 0}},
    };
    // Each case starts from an empty macro and a reload, so events from the previous case do not
    // count. The fixed field is filled in every case to show that only fixed mode uses it: 25
    // there gives 25 after each event but the last, which keeps 0.
    for (const Case& c : cases) {
        ASSERT_TRUE(store.ReplaceMacroEvents(macro, {}));
        page.Reload();
        Click(c.radio);
        dynamic_cast<MEdit&>(Control(MacroPage::kFixedDelayField)).SetTitle(c.fixed);
        host.tabs.clear();
        host.capture.clear();
        RecordAThenB();
        EXPECT_EQ(host.tabs, (std::vector<bool>{false, true})) << "the page tabs are off while recording";
        EXPECT_EQ(host.capture, (std::vector<bool>{true, false})) << "the keyboard's keys come while recording";
        EXPECT_EQ(page.CaptureMode(), 0);
        // Type 2 is a key down and 3 a key up, as the list's action texts show.
        const std::vector<std::tuple<std::wstring, int, int, int>> expected = {
            {L"A", 2, 'A', c.delays[0]}, {L"A", 3, 'A', c.delays[1]},
            {L"B", 2, 'B', c.delays[2]}, {L"B", 3, 'B', c.delays[3]}};
        EXPECT_EQ(Stored(macro), expected) << c.radio;
        EXPECT_EQ(Events().GetItemCount(), 4);
    }
}

// The page is read again while a recording runs (the keyboard was unplugged and came back): the
// recording ends with what it caught, and the page tabs come back.
TEST_F(MacroPageTest, AReloadEndsARunningRecordingAndGivesTheTabsBack)
{
    host.tabs.clear();
    Click(MacroPage::kStartRecording);
    Key(kSdlA, 'A', true, 5000);
    Key(kSdlA, 'A', false, 5100);
    // A reload mid-recording stores the A down and up already caught, gives the tabs back and
    // returns capture mode to 0.
    page.Reload();
    EXPECT_EQ(host.tabs, (std::vector<bool>{false, true}));
    EXPECT_EQ(page.CaptureMode(), 0);
    EXPECT_TRUE(Control(MacroPage::kStartRecording).IsVisible());
    EXPECT_FALSE(Control(MacroPage::kStopRecording).IsVisible());
    EXPECT_EQ(Stored(macro).size(), 2u);
    Key(kSdlB, 'B', true, 5200);
    EXPECT_EQ(Stored(macro).size(), 2u) << "nothing is recorded after the reload";
}

TEST_F(MacroPageTest, KeysOutsideARecordingReachTheControlsAndTheKeyFieldCatchesAName)
{
    // Outside a recording a key stores nothing and goes to the controls instead.
    Key(kSdlA, 'A', true, 5000);
    EXPECT_TRUE(Stored(macro).empty());
    // A click on the key field puts the page in capture mode 2, where the next key becomes the
    // field's key and its name.
    Click(MacroPage::kKeyField);
    EXPECT_EQ(page.CaptureMode(), 2);
    Key(kSdlB, 'B', true, 5100);
    EXPECT_EQ(page.CapturedKey(), 'B');
    EXPECT_EQ(dynamic_cast<MEdit&>(Control(MacroPage::kKeyField)).GetTitle(), L"B");
    // Insert stores the caught key as a down and an up, each with delay 0.
    Click(MacroPage::kInsert);
    EXPECT_EQ(Stored(macro), (std::vector<std::tuple<std::wstring, int, int, int>>{{L"B", 2, 'B', 0}, {L"B", 3, 'B', 0}}));
}

TEST_F(MacroPageTest, DelayEditsMovesAndDeletesAreStoredAtOnce)
{
    RecordAThenB(); // A down 300, A up 100, B down 50, B up 0
    const int before = host.keyTableChanges;
    struct Typed {
        const char* text;
        int stored;
    } typed[] = {{"1234", 1234}, {"99999", 31000}, {"0", 0}};
    for (const Typed& t : typed) {
        PressEvent(0, true);
        for (int i = 0; i < 5; ++i)
            SendMessageW(Hwnd(), WM_KEYDOWN, VK_BACK, 1);
        for (const char* c = t.text; *c; ++c)
            SendMessageW(Hwnd(), WM_CHAR, WPARAM(*c), 1);
        SendMessageW(Hwnd(), WM_KEYDOWN, VK_RETURN, 0);
        PumpMessages();
        EXPECT_EQ(std::get<3>(Stored(macro)[0]), t.stored) << t.text;
    }
    // The delay edits tell the host that the key table changed.
    EXPECT_GT(host.keyTableChanges, before);

    // After the loop, row 0 is A down with delay 0; moving it down swaps it with A up (delay 100),
    // and the selection follows it to row 1.
    PressEvent(0);
    Click(MacroPage::kMoveDown);
    EXPECT_EQ(Events().GetCurSel(), 1);
    EXPECT_EQ(Stored(macro)[0], std::make_tuple(std::wstring(L"A"), 3, int('A'), 100));
    EXPECT_EQ(Stored(macro)[1], std::make_tuple(std::wstring(L"A"), 2, int('A'), 0));
    PressEvent(0);
    Click(MacroPage::kMoveUp); // the first row stays where it is; the events are written again
    EXPECT_EQ(std::get<1>(Stored(macro)[0]), 3);
    // Deleting row 3, B up, leaves three events and selects B down, the new last row, which the
    // second delete removes.
    PressEvent(3);
    Click(MacroPage::kDeleteEvent);
    EXPECT_EQ(Stored(macro).size(), 3u);
    EXPECT_EQ(Events().GetCurSel(), 2) << "the row now at the end is selected";
    Click(MacroPage::kDeleteEvent);
    EXPECT_EQ(Stored(macro), (std::vector<std::tuple<std::wstring, int, int, int>>{{L"A", 3, 'A', 100}, {L"A", 2, 'A', 0}}));
}

TEST_F(MacroPageTest, CopyingTwiceMakesUniquelyNamedCopiesWithEveryEvent)
{
    RecordAThenB();
    Click(MacroPage::kCopyMacro);
    // Selecting row 0 again makes sure the second copy is also taken from M.
    Macros().SetCurSel(0);
    Click(MacroPage::kCopyMacro);
    std::vector<MacroData> all;
    store.GetMacros(all);
    ASSERT_EQ(all.size(), 3u);
    // M - 1 is already taken, so the second copy is named M - 2.
    EXPECT_EQ(all[1].name, L"M - 1");
    EXPECT_EQ(all[2].name, L"M - 2");
    for (const MacroData& copy : {all[1], all[2]})
        EXPECT_EQ(Stored(copy.macro_id), Stored(macro));
    EXPECT_EQ(Macros().GetItemCount(), 3);
    EXPECT_EQ(Macros().GetItemText(2), L"M - 2");

    // The paste command of the list's menu pastes the remembered macro once more.
    SendMessageW(Hwnd(), MacroPage::kMenuMessage, 0, MacroPage::kPasteCommand);
    // The macro last copied, M, is pasted once more as M - 3 in row 3.
    EXPECT_EQ(Macros().GetItemText(3), L"M - 3");
}

TEST_F(MacroPageTest, ARecordedMacroPlaysThroughTheVirtualDeviceAsOftenAsItsRepeatCount)
{
    RecordAThenB();
    // Typing 150 is stored and shown as 99, so the repeat count is held at 99 at most; 2 is then
    // set for playing.
    auto& times = dynamic_cast<MEdit&>(Control(MacroPage::kPlayTimes));
    TypeInto(MacroPage::kPlayTimes, "150");
    MacroData header;
    ASSERT_TRUE(store.GetMacro(macro, header));
    EXPECT_EQ(header.play_times, 99);
    EXPECT_EQ(times.GetTitle(), L"99");
    TypeInto(MacroPage::kPlayTimes, "2");
    ASSERT_TRUE(store.GetMacro(macro, header));
    ASSERT_EQ(header.play_times, 2);

    // A reference to the simulated device is kept before ownership moves into VHidev, so the sent
    // reports can be read afterwards.
    auto device = std::make_unique<platform::SimulatedVirtualHidDevice>();
    platform::SimulatedVirtualHidDevice& simulated = *device;
    VHidev vhid(std::move(device));
    // Notes each deadline the player waits for.
    struct DeadlineClock : platform::ManualClock {
        void SleepUntilMicros(std::int64_t micros) override
        {
            deadlines.push_back(micros);
            ManualClock::SleepUntilMicros(micros);
        }
        using Clock::SleepUntilMicros;
        std::vector<std::int64_t> deadlines;
    } clock;
    // PlayMacro returns only after the last repetition, so all reports and deadlines are in place
    // for the checks.
    MacroPlayer player(vhid, store, clock);
    player.PlayMacro(macro);
    using namespace expect;
    // One repetition is usage 4 (A) down, all up, usage 5 (B) down, all up; the play opens with a
    // full release and ends each repetition with another.
    std::vector<platform::InjectionReport> round = {Keys({4}), Keys({}), Keys({5}), Keys({})};
    std::vector<platform::InjectionReport> expected = ReleaseAll();
    for (int i = 0; i < header.play_times; ++i)
        expected = Concat({expected, round, ReleaseAll()});
    EXPECT_EQ(simulated.Reports(), expected);
    ASSERT_GE(clock.deadlines.size(), 4u);
    // The recorded delays 300, 100, 50 and 0 are the pauses after each event, so from the first
    // deadline to the fourth is 100 + 50 ms plus the last event's 0 raised to 5 ms, in
    // microseconds.
    EXPECT_EQ(clock.deadlines[3] - clock.deadlines[0], (100 + 50 + 5) * 1000) << "each event waits its delay, at least 5 ms";
}

TEST_F(MacroPageTest, FileButtonsGoToTheHostAndAnImportedMacroIsShown)
{
    RecordAThenB();
    // Export hands the selected macro's id to the host.
    Click(MacroPage::kExportMacro);
    EXPECT_EQ(host.exported, std::vector<int>{macro});
    // The host's import copies M and adds it to the list; the page then selects the copy and shows
    // its four events.
    Click(MacroPage::kImportMacro);
    ASSERT_EQ(Macros().GetItemCount(), 2);
    EXPECT_EQ(Macros().GetCurSel(), 1) << "the imported macro is shown";
    EXPECT_EQ(Events().GetItemCount(), 4);
    EXPECT_EQ(Macros().GetItemText(1), L"M - 1");
}

TEST_F(MacroPageTest, ARenameIsStoredAndAnEmptyNameIsRefusedWithTheOldNameBack)
{
    // The second macro is added and the page reloaded, so it appears as row 1; pressing that row
    // selects it.
    const int second = store.AddMacro(L"Other");
    page.Reload();
    Press(Hwnd(), Centre(Macros().RowRect(1)));
    PumpMessages();
    ASSERT_EQ(page.SelectedMacroId(), second);
    auto rename = [&](const char* text) {
        Click(MacroPage::kRenameMacro);
        // Twelve backspaces clear either 'Other' or 'Typing'.
        for (int i = 0; i < 12; ++i)
            SendMessageW(Hwnd(), WM_KEYDOWN, VK_BACK, 1);
        for (const char* c = text; *c; ++c)
            SendMessageW(Hwnd(), WM_CHAR, WPARAM(*c), 1);
        SendMessageW(Hwnd(), WM_KEYDOWN, VK_RETURN, 0);
        PumpMessages();
    };
    rename("Typing");
    MacroData stored;
    ASSERT_TRUE(store.GetMacro(second, stored));
    EXPECT_EQ(stored.name, L"Typing");
    EXPECT_TRUE(host.shown.empty());
    // An empty name is refused: one message box, the stored name kept, and the row shows the old
    // name again.
    rename("");
    ASSERT_TRUE(store.GetMacro(second, stored));
    EXPECT_EQ(stored.name, L"Typing");
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(Macros().GetItemText(1), L"Typing");
    ASSERT_TRUE(store.GetMacro(macro, stored));
    EXPECT_EQ(stored.name, L"M") << "the other macro keeps its name";
}

TEST_F(MacroPageTest, DeletingTheLastMacroLeavesOnlyTheAddAndImportButtonsUsable)
{
    RecordAThenB();
    const int before = host.keyTableChanges;
    // Deleting the only macro empties both lists, tells the host the key table changed, and
    // disables every control that needs a macro.
    Click(MacroPage::kDeleteMacro);
    EXPECT_EQ(Macros().GetItemCount(), 0);
    EXPECT_EQ(Events().GetItemCount(), 0);
    EXPECT_GT(host.keyTableChanges, before) << "keys that played it lose it";
    for (UINT id : {MacroPage::kStartRecording, MacroPage::kCopyMacro, MacroPage::kEventList})
        EXPECT_FALSE(Control(id).IsEnabled()) << id;
    for (UINT id : {MacroPage::kAddMacro, MacroPage::kImportMacro})
        EXPECT_TRUE(Control(id).IsEnabled()) << id;

    // An empty list still gets its first macro, named with the word for macro.
    for (int i = 1; i <= 2; ++i)
        Click(MacroPage::kAddMacro);
    // Two adds give 'Macro 1' and 'Macro 2', from language entry 331 and the next free number; the
    // newer one is selected, and recording is possible again.
    std::vector<MacroData> all;
    store.GetMacros(all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, L"Macro 1");
    EXPECT_EQ(all[1].name, L"Macro 2");
    EXPECT_EQ(page.SelectedMacroId(), all[1].macro_id);
    EXPECT_TRUE(Control(MacroPage::kStartRecording).IsEnabled());
}

TEST_F(MacroPageTest, MacrosAnImportAddsToTheListAreShownInTheCurrentLanguageAndCanBeSelected)
{
    // A profile import appends its macros to the page's list under their stored names and
    // selects each one.
    language.Switch(2052, "331=宏\n");
    // Stored under 'Macro 7' while entry 331 now holds another word, so the row shows the name
    // with that word in place of 'Macro'.
    const int imported = store.AddMacro(L"Macro 7");
    ASSERT_TRUE(store.ReplaceMacroEvents(imported, {{.macro_id = imported, .type = 2, .value = 'Q', .desc = L"Q"},
                                                    {.macro_id = imported, .type = 3, .record_index = 1, .value = 'Q', .desc = L"Q"}}));
    ItemListView& list = page.MacroList();
    // Adding straight to the page's list and selecting the row is enough for the page to show the
    // macro's two events.
    const int row = list.AddString(L"Macro 7", imported, 0);
    ASSERT_TRUE(list.SetCurSel(row));
    EXPECT_EQ(Macros().GetItemText(row), L"宏 7");
    EXPECT_EQ(page.SelectedMacroId(), imported);
    EXPECT_EQ(Events().GetItemCount(), 2) << "the selected import is shown";
}

TEST_F(MacroPageTest, EventActionsAreShownInTheCurrentLanguage)
{
    // While the language lacks entries 338 and 339, type 2's text comes from the list itself.
    EXPECT_EQ(Events().ActionText(2), L"Key Down") << "a language file without the texts keeps the list's own";
    language.Switch(2052, "338=按下\n339=松开\n");
    // ApplyLanguage makes the list take the new texts; type 4 shows an empty text.
    page.ApplyLanguage();
    EXPECT_EQ(Events().ActionText(2), L"按下");
    EXPECT_EQ(Events().ActionText(3), L"松开");
    EXPECT_EQ(Events().ActionText(4), L"");
}
