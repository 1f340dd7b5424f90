// The custom key dialog: every kind of function chosen or typed through window input, stored on
// confirm; what the dialog refuses.
#include "KeyPageTestSupport.h"

#include "keys/CustomKeyDlg.h"
#include "keycodes/KeyFunction.h"
#include "lumo/MControlFont.h"
#include "lumo/MEdit.h"
#include "lumo/Manager.h"
#include "platform/desktop/FileDialog.h"
#include "store/DataStore.h"
#include "support/TestEnvironment.h"
#include "support/TestLanguage.h"

#include <set>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;
using keystead::store::MacroRecordData;
using keystead::store::ProfileData;

namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::kShortcutCount;

using namespace Lumo;
using namespace LumoTest;
using namespace keypagetest;
using keystead::keys::CustomKeyDlg;

namespace {

// Profile id that every dialog gets unless a case overrides it, and the profile `Stored()` reads
// back by default.
constexpr int kProfile = 4;
// Key code under assignment in most tests; the dialog shows it as "A" (see the case with key code
// 4).
constexpr int kKeyA = 4;

// Each test gets a fresh in-memory store, a recorder for the dialog's prompts, a temporary folder
// whose "answers" file scripts the file chooser, and an owner window for the dialog.
struct CustomKeyDlgTest : ::testing::Test {
    // Installs this string table for the test's lifetime. Every title, caption and message
    // expected below is one of these texts. A format entry is filled in, so "At most %d" with 1024
    // gives "At most 1024".
    testenv::ScopedLanguage language{1033, "1=Close\n22=Confirm\n65=Profile\n164=No chooser\n204=Function type\n"
                                           "206=Macro\n209=System shortcut\n210=Launch program\n211=Open web page\n"
                                           "212=Type text\n213=Switch profile\n214=Empty\n215=At most %d\n"
                                           "293=No events\n331=Macro\n701=Select all\n710=Switch windows\n"};
    // Opened on ":memory:" in SetUp, so no profile, macro or assignment survives from one test to
    // the next.
    DataStore store;
    RecordedPrompts prompts;
    testenv::TempFolder dir;
    // File chooser that takes its answers from dir/answers; until a test writes that file it has
    // nothing to answer.
    platform::ScriptedFileDialog files{dir / "answers", ""};
    TestDialog owner;

    void SetUp() override
    {
        // Set before the owner opens and cleared in TearDown, so the skin setting does not leak
        // into other tests.
        Manager::SetSkinFolder(L"" KEYSTEAD_PROGRAM_DIR "/skins/theme1/");
        // ASSERT inside SetUp stops the test when the database cannot open, before any dialog runs
        // on it.
        ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
        ASSERT_TRUE(owner.Open(HWND{}, Rect(0, 0, 1000, 700)));
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        // Pumping after the destroy lets the queued messages of the closing windows run before the
        // skin folder is cleared.
        PumpMessages();
        Manager::SetSkinFolder(L"");
    }

    // Runs the dialog: `drive` acts on it through its window, then the modal loop gives the result.
    int Run(int mode, const std::function<void(CustomKeyDlg&)>& drive, int keyCode = kKeyA, int profile = kProfile)
    {
        // The dialog lives only for this call. The value of ShowModal is what the tests compare
        // with IDOK or IDCANCEL.
        CustomKeyDlg dialog(keyCode, profile, mode, store, prompts, files);
        // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(dialog.Open(owner));
        // `drive` runs before the modal loop, through SendMessage. Every drive here ends with a
        // confirm, a close or DoCancel, so ShowModal has a result to return.
        drive(dialog);
        return dialog.ShowModal();
    }
    // The id must name a combo box; the reference is taken from a dynamic_cast.
    static MComboBox& Combo(CustomKeyDlg& d, UINT id) { return *dynamic_cast<MComboBox*>(d.GetControl(id)); }
    static std::wstring Title(CustomKeyDlg& d, UINT id) { return dynamic_cast<MControlFont*>(d.GetControl(id))->GetTitle(); }
    static void Confirm(CustomKeyDlg& d)
    {
        // Clicks the centre of the confirm button in the dialog's coordinates, the same path a
        // user's click takes.
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kConfirm)->GetRect()));
    }
    static MEdit& Field(CustomKeyDlg& d) { return *dynamic_cast<MEdit*>(d.GetControl(CustomKeyDlg::kKeyField)); }
    // Types into the field as the user does: a click opens its editor, then the characters.
    static void Type(CustomKeyDlg& d, const std::wstring& text)
    {
        // The click comes first: the characters reach the field only once its editor is open. The
        // lParam of 1 on each WM_CHAR is a repeat count of one.
        Press(d.GetSafeHwnd(), Centre(Field(d).GetRect()));
        for (wchar_t c : text)
            SendMessageW(d.GetSafeHwnd(), WM_CHAR, WPARAM(c), 1);
    }
    // Closes the dialog that a refusal kept open.
    static void Close(CustomKeyDlg& d)
    {
        // Pumps first, so the messages the refused confirm queued are handled before the window is
        // checked.
        PumpMessages();
        EXPECT_TRUE(IsWindow(d.GetSafeHwnd())) << "the refusal keeps the dialog open";
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kClose)->GetRect()));
    }
    void AddProfiles(std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* name : names) {
            ProfileData p;
            p.name = name;
            // AddProfile returns the new id; 0 or less fails the test here.
            ASSERT_GT(store.AddProfile(p), 0);
        }
    }
    // Adds a macro and `events` event rows indexed 0 to n-1, then returns the macro id. A choice
    // of this macro stores that id as macro_value. With 0 events it is the empty macro the dialog
    // refuses.
    int MacroWithEvents(const std::wstring& name, int events)
    {
        const int id = store.AddMacro(name);
        for (int i = 0; i < events; ++i) {
            MacroRecordData e;
            e.macro_id = id;
            e.record_index = i;
            e.type = 2;
            e.value = 65;
            e.desc = L"A";
            store.AddMacroEvent(e);
        }
        return id;
    }
    std::vector<KeyMacroData> Stored(int profile = kProfile)
    {
        std::vector<KeyMacroData> rows;
        // The 0 is the layer argument; every assignment these tests make is read back from it.
        store.GetLayerAssignments(profile, 0, rows);
        return rows;
    }
};

} // namespace

// Row 9 is the tenth shortcut and is stored as value 10, so stored values count from 1. The
// description is the row's shown text.
TEST_F(CustomKeyDlgTest, ShortcutTenIsStoredWithItsLabel)
{
    const int result = Run(CustomKeyDlg::kShortcutMode, [](CustomKeyDlg& d) {
        EXPECT_EQ(Combo(d, CustomKeyDlg::kValueList).GetCount(), kShortcutCount);
        ChooseRow(d.GetSafeHwnd(), Combo(d, CustomKeyDlg::kValueList), 9);
        Confirm(d);
    });
    EXPECT_EQ(result, IDOK);
    const std::vector<KeyMacroData> rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key_code, kKeyA);
    EXPECT_EQ(rows[0].macro_type, KeyKind::Shortcut);
    EXPECT_EQ(rows[0].macro_value, 10);
    EXPECT_EQ(rows[0].macro_desc, L"Switch windows");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CustomKeyDlgTest, AMacroWithoutEventsOrNoMacroAtAllIsRefusedAndTheDialogStaysOpen)
{
    // Two passes: first with no macro at all, then with one macro that has no events. Both must
    // give the same single "No events" prompt and store nothing. The macro from the second pass
    // stays in the store.
    for (const bool withEmptyMacro : {false, true}) {
        if (withEmptyMacro)
            MacroWithEvents(L"Macro 1", 0);
        // Clears the previous pass's prompt, so the size check counts only this run.
        prompts.shown.clear();
        const int result = Run(CustomKeyDlg::kMacroMode, [](CustomKeyDlg& d) {
            Confirm(d);
            PumpMessages();
            EXPECT_TRUE(IsWindow(d.GetSafeHwnd())) << "the refusal keeps the dialog open";
            // Closing after the refusal ends the modal loop with IDCANCEL.
            Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kClose)->GetRect()));
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].caption, L"Macro");
        EXPECT_EQ(prompts.shown[0].message, L"No events");
        EXPECT_TRUE(Stored().empty());
    }
}

TEST_F(CustomKeyDlgTest, ARecordedMacroIsStoredByIdUnderItsShownName)
{
    // The empty macro is still listed: the count is 2 and the first row, chosen at the start, is
    // this one. So the recorded macro has to be picked at row 1.
    MacroWithEvents(L"Macro 1", 0);
    const int recorded = MacroWithEvents(L"Macro 2", 3);
    const int result = Run(CustomKeyDlg::kMacroMode, [](CustomKeyDlg& d) {
        MComboBox& values = Combo(d, CustomKeyDlg::kValueList);
        EXPECT_EQ(values.GetCount(), 2);
        EXPECT_EQ(values.GetCurSel(), 0) << "the first macro is chosen at the start";
        ChooseRow(d.GetSafeHwnd(), values, 1);
        Confirm(d);
    });
    EXPECT_EQ(result, IDOK);
    const std::vector<KeyMacroData> rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].macro_type, KeyKind::Macro);
    EXPECT_EQ(rows[0].macro_value, recorded);
    EXPECT_EQ(rows[0].macro_desc, L"Macro 2");
}

TEST_F(CustomKeyDlgTest, WindowClassSizeTitleKeyNameAndHiddenControls)
{
    struct Case {
        int mode;
        int keyCode;
        const wchar_t* title;
        const wchar_t* keyName;
    } cases[] = {
        {CustomKeyDlg::kMacroMode, 72, L"Macro", L"PASE"},
        {CustomKeyDlg::kShortcutMode, 4, L"System shortcut", L"A"},
        {5, 300, L"System shortcut", L""}, // another mode is shown as shortcuts; an unknown key has no name
        {CustomKeyDlg::kLaunchMode, 4, L"Launch program", L"A"},
        {CustomKeyDlg::kWebMode, 4, L"Open web page", L"A"},
        {CustomKeyDlg::kTextMode, 4, L"Type text", L"A"},
        {CustomKeyDlg::kProfileMode, 4, L"Switch profile", L"A"},
    };
    for (const Case& c : cases) {
        Run(c.mode, [&](CustomKeyDlg& d) {
            EXPECT_EQ(std::wstring(d.GetWindowClassName()), L"CustomKeyDlg");
            EXPECT_EQ(d.GetClient().Width(), CustomKeyDlg::kWidth);
            EXPECT_EQ(d.GetClient().Height(), CustomKeyDlg::kHeight);
            // The title depends only on the mode. Mode 5 is none of the named modes and falls back
            // to the shortcut title.
            EXPECT_EQ(Title(d, CustomKeyDlg::kTitle), c.title);
            EXPECT_EQ(Title(d, CustomKeyDlg::kKeyName), c.keyName);
            EXPECT_EQ(Combo(d, CustomKeyDlg::kModeList).GetCount(), 1);
            // The list for chosen values, the field for typed ones, the file button for a program.
            const bool typed = c.mode >= CustomKeyDlg::kLaunchMode && c.mode <= CustomKeyDlg::kTextMode;
            std::set<UINT> shown = {typed ? CustomKeyDlg::kKeyField : CustomKeyDlg::kValueList};
            if (c.mode == CustomKeyDlg::kLaunchMode)
                shown.insert(CustomKeyDlg::kOpenFile);
            // Relies on the control ids from kValueList to kOpenFile being consecutive. Each one
            // must be visible exactly when it is in `shown`.
            for (UINT id = CustomKeyDlg::kValueList; id <= CustomKeyDlg::kOpenFile; ++id)
                EXPECT_EQ(d.GetControl(id)->IsVisible() != 0, shown.count(id) == 1) << c.mode << ": control " << id;
            if (c.mode == CustomKeyDlg::kLaunchMode)
                EXPECT_LT(Field(d).GetRect().right, d.GetControl(CustomKeyDlg::kOpenFile)->GetRect().left)
                    << "the field leaves the file button free";
            // DoCancel ends the modal loop, so ShowModal returns without further input.
            d.DoCancel();
        }, c.keyCode);
    }
}

// Each function of a key data row: the row as the key runs it, and the assignment pointing at it
// with the second tip line (long texts cut for the tip).
TEST_F(CustomKeyDlgTest, KeyDataFunctionsStoreTheirRowAndTheAssignment)
{
    // The profile case runs for profile 1. This relies on the first profile added to the fresh
    // store getting id 1.
    AddProfiles({L"Profile 1", L"Profile 2", L"Gaming", L"Profile 4"});
    // Longer than 39 characters. The tip keeps the first 39 wide characters plus "…", while the
    // key data row keeps the whole text.
    const std::wstring longText = L"Kind regards from the whole team, 王小明 and all";
    struct Case {
        int mode;
        std::wstring typed;
        std::wstring desc, param, tip;
        int profile = kProfile;
    } cases[] = {
        {CustomKeyDlg::kLaunchMode, L"  /opt/tools/my editor  ", L"my editor", L"/opt/tools/my editor", L"my editor"},
        {CustomKeyDlg::kWebMode, L"example.org/a b", L"example.org/a b", L"", L"example.org/a b"},
        {CustomKeyDlg::kTextMode, L" hi ", L" hi ", L"", L" hi "},
        {CustomKeyDlg::kTextMode, longText, longText, L"", longText.substr(0, 39) + L"…"},
        // The key's own profile (1) is passed over: the first other one is chosen.
        {CustomKeyDlg::kProfileMode, L"", L"Profile 2", L"2", L"Profile 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int result = Run(c.mode, [&](CustomKeyDlg& d) {
            // Nothing is typed in the profile case; the list's starting choice is confirmed.
            if (!c.typed.empty())
                Type(d, c.typed);
            Confirm(d);
        }, kKeyA, c.profile);
        EXPECT_EQ(result, IDOK);
        const std::vector<KeyMacroData> rows = Stored(c.profile);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].key_code, kKeyA);
        // The assignment's macro_type is the mode itself, so each mode value doubles as the stored
        // kind.
        EXPECT_EQ(rows[0].macro_type, c.mode);
        EXPECT_EQ(rows[0].macro_desc, c.tip);
        std::wstring desc, param;
        int type = 0;
        // The assignment's macro_value is the id of the key data row that GetKeyOtherData reads
        // back here.
        ASSERT_TRUE(store.GetKeyOtherData(rows[0].macro_value, desc, param, type));
        EXPECT_EQ(type, c.mode);
        EXPECT_EQ(desc, c.desc);
        EXPECT_EQ(param, c.param);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CustomKeyDlgTest, EmptyOrOversizedEntriesAreRefusedAndNothingIsStored)
{
    struct Case {
        int mode;
        std::wstring typed;
        std::wstring message, caption;
    } cases[] = {
        {CustomKeyDlg::kLaunchMode, L"", L"Empty", L"Launch program"},
        {CustomKeyDlg::kLaunchMode, L"   ", L"Empty", L"Launch program"},
        {CustomKeyDlg::kWebMode, L"", L"Empty", L"Open web page"},
        {CustomKeyDlg::kTextMode, L"", L"Empty", L"Type text"},
        {CustomKeyDlg::kLaunchMode, L"/" + std::wstring(1024, L'x'), L"At most 1024", L"Launch program"},
        {CustomKeyDlg::kWebMode, std::wstring(2049, L'w'), L"At most 2048", L"Open web page"},
        {CustomKeyDlg::kTextMode, std::wstring(2049, L't'), L"At most 2048", L"Type text"},
        {CustomKeyDlg::kProfileMode, L"", L"Empty", L"Switch profile"}, // a store without profiles
    };
    for (const Case& c : cases) {
        prompts.shown.clear();
        const int result = Run(c.mode, [&](CustomKeyDlg& d) {
            // SetEditText puts the text straight into the field, so long entries skip typing
            // character by character.
            Field(d).SetEditText(c.typed.c_str());
            Confirm(d);
            Close(d);
        });
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(prompts.shown.size(), 1u) << c.mode;
        EXPECT_EQ(prompts.shown[0].message, c.message);
        EXPECT_EQ(prompts.shown[0].caption, c.caption);
    }
    EXPECT_TRUE(Stored().empty());
    // The first key data row of a fresh store gets id 1. Getting 1 now shows that the refused runs
    // added no row.
    EXPECT_EQ(store.AddKeyOtherData(L"", L"", 0), 1) << "no key data row was added before";
}

// The browse button puts the chosen file into the field; a cancelled choice leaves it, and
// without any file chooser the user is told.
TEST_F(CustomKeyDlgTest, BrowseFillsTheFieldWithTheChosenFile)
{
    // Two answers: a path, then a cancel. A third browse finds no answer left, which the dialog
    // treats as having no file chooser.
    testenv::WriteFile(dir / "answers", "/usr/bin/true\ncancel\n");
    const int result = Run(CustomKeyDlg::kLaunchMode, [&](CustomKeyDlg& d) {
        const Point browse = Centre(d.GetControl(CustomKeyDlg::kOpenFile)->GetRect());
        Press(d.GetSafeHwnd(), browse);
        EXPECT_EQ(Field(d).GetEditText(), L"/usr/bin/true");
        Press(d.GetSafeHwnd(), browse);
        // The cancelled choice leaves the earlier path in the field.
        EXPECT_EQ(Field(d).GetEditText(), L"/usr/bin/true");
        EXPECT_TRUE(prompts.shown.empty());
        Press(d.GetSafeHwnd(), browse); // no answers left: no chooser
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].message, L"No chooser");
        Confirm(d);
    });
    EXPECT_EQ(result, IDOK);
    const std::vector<KeyMacroData> rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    // The description of a launch is the file name of the chosen path, "true" from
    // "/usr/bin/true".
    EXPECT_EQ(rows[0].macro_desc, L"true");
}
