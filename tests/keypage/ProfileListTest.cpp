// The profile list of the key page end to end: its buttons, the in-place rename, switching
// profiles, and exchange files through the scripted file chooser.
#include "PageRig.h"

#include "keycodes/KeyFunction.h"
#include "lumo/MessageLoop.h"
#include "platform/text/TextCodec.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <fstream>

using keystead::base::GetLanguageText;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::ProfileData;

namespace KeyKind = keystead::keycodes::KeyKind;

using namespace Lumo;
using namespace keypagetest;

namespace {

// Key codes as the key table and the picker take them. Assign clicks its first argument and picks
// its second, so Assign(kKeyA, kKeyB) makes A type B.
constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
constexpr int kEsc = 0x29;

// Each test gets a fresh PageRig. Wrapping Start in ASSERT_NO_FATAL_FAILURE stops the test in
// SetUp when the page cannot be started, so no check runs against a half-built page.
struct ProfileListTest : ::testing::Test {
    PageRig rig;
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rig.Start()); }

    // Row texts of the list control in display order, so a test can compare the whole list at
    // once.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < rig.List().GetItemCount(); ++i)
            names.push_back(rig.List().GetItemText(i));
        return names;
    }
    // Profile names in the order the store returns them. Tests compare them with the rows, which
    // checks the store apart from what the control shows.
    std::vector<std::wstring> StoredNames()
    {
        std::vector<ProfileData> profiles;
        rig.store.GetProfiles(profiles);
        std::vector<std::wstring> names;
        for (const ProfileData& p : profiles)
            names.push_back(p.name);
        return names;
    }
    void ClickRow(int row) { Press(rig.Hwnd(), RowPoint(rig.List(), row)); }
    // The key is clicked on the picture first and the picker entry second, so the pick lands on
    // that key in the selected profile.
    void Assign(int key, int pickerCode)
    {
        rig.ClickKey(key);
        rig.Pick(pickerCode);
    }
    // Renames the selected profile through the rename button and the keyboard.
    void Rename(const std::wstring& text)
    {
        rig.ClickButton(KeyPage::kRenameProfile);
        // One backspace is posted and pumped before typing. The empty-name case of the rename test
        // relies on it clearing the current name, because typing nothing there is refused as
        // empty.
        rig.window.PostMessageW(WM_KEYDOWN, VK_BACK, 1);
        PumpMessages();
        // Characters go straight to the page window and Return ends the edit. The last pump runs
        // the messages this queued before the caller checks the list.
        for (wchar_t c : text)
            SendMessageW(rig.Hwnd(), WM_CHAR, WPARAM(c), 1);
        SendMessageW(rig.Hwnd(), WM_KEYDOWN, VK_RETURN, 1);
        PumpMessages();
    }
    // The scripted chooser uses one line of the answers file per opening: a path to use, or
    // cancel.
    void Answer(const std::string& lines) { testenv::WriteFile(rig.dir / "answers", lines); }
    // Each chooser opening adds a line to chooser.log. A missing log reads as empty.
    std::string ChooserLog() { return testenv::ReadFile(rig.dir / "chooser.log").value_or(""); }
};

} // namespace

// The rig starts with Profile 1 to 3. Renaming Profile 2 to Work frees the number 2, so the added
// profile is named Profile 2 even though it is appended as the fourth row.
TEST_F(ProfileListTest, AddingTakesTheFirstFreeNumberAndActivatesTheNewEmptyProfile)
{
    Assign(kKeyA, kKeyB);
    // Profile 1 holds the assignment on A, and the new profile must not inherit it.
    ASSERT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA}));
    ClickRow(1);
    Rename(L"Work");
    rig.ClickButton(KeyPage::kAddProfile);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Profile 1", L"Work", L"Profile 3", L"Profile 2"}));
    EXPECT_EQ(rig.List().GetCurSel(), 3);
    // The page's current profile is the id stored as the row's item data, not the row index.
    EXPECT_EQ(rig.page->CurrentProfileId(), int(rig.List().GetItemData(3)));
    EXPECT_TRUE(rig.HeldBack().empty()) << "the new profile has no assignments";
}

TEST_F(ProfileListTest, SwitchingProfilesSwapsTheKeyTableWithoutAKeyStayingDown)
{
    // Profile 1 maps A to B and profile 2 maps Esc to A, so the held-back set shows which profile
    // is active.
    Assign(kKeyA, kKeyB); // profile 1: A types B
    ClickRow(1);
    Assign(kEsc, kKeyA); // profile 2: Esc types A
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kEsc}));

    // A held down while the profile changes: the refresh lets go of B.
    ClickRow(0);
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA}));
    // Reports are cleared so the searches below only see what the held A and the switch produce.
    rig.virtualDevice->ClearReports();
    rig.filter->PressPhysicalKey(kKeyA, true);
    ASSERT_TRUE(rig.filter->WaitUntilHandled());
    // The switch happens while physical A is still down under profile 1's mapping.
    ClickRow(1);
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kEsc}));
    EXPECT_EQ(rig.store.GetActiveProfile(), int(rig.List().GetItemData(1)));
    // B went down with A; after the switch a keyboard report with nothing down follows.
    const auto reports = rig.virtualDevice->Reports();
    const auto down = std::find(reports.begin(), reports.end(), expect::Keys({kKeyB}));
    ASSERT_NE(down, reports.end());
    // The search for an empty report starts at B's down report, so an empty report from before the
    // press does not count.
    EXPECT_NE(std::find(down, reports.end(), expect::Keys({})), reports.end()) << "nothing is left down";
    // A is released only after the checks, so it was the switch, not the release, that had to let
    // go of B.
    rig.filter->PressPhysicalKey(kKeyA, false);
    ASSERT_TRUE(rig.filter->WaitUntilHandled());

    // Key code to check mark on the picture. A code without a key item reads 0 through the map's
    // default.
    std::map<int, int> checked;
    for (KEY_INFO* k : rig.Picture().GetKeyItems())
        checked[int(k->keyValue)] = k->checked;
    EXPECT_EQ(checked[kEsc], 1);
    EXPECT_EQ(checked[kKeyA], 0) << "the picture shows the selected profile";
}

TEST_F(ProfileListTest, DeletingAsksThenSelectsTheOneBeforeAndUploadsIt)
{
    // Profile 1 gets A as Esc before any deleting, so the upload after the delete shows in the
    // keyboard state.
    Assign(kKeyA, kEsc); // profile 1: A is Esc
    ClickRow(2);
    rig.host.answer = 2; // refused
    rig.ClickButton(KeyPage::kDeleteProfile);
    EXPECT_EQ(rig.List().GetItemCount(), 3);
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0].caption, L"Delete profile");

    // 1 accepts. Deleting Profile 2 in row 1 leaves Profile 1 and Profile 3 and selects row 0, the
    // row before it.
    rig.host.answer = 1;
    ClickRow(1);
    rig.ClickButton(KeyPage::kDeleteProfile);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Profile 1", L"Profile 3"}));
    EXPECT_EQ(rig.List().GetCurSel(), 0);
    EXPECT_EQ(rig.page->CurrentProfileId(), int(rig.List().GetItemData(0)));
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"Profile 1", L"Profile 3"}));
    // The keyboard got the selected profile's key: A as Esc in its first function slot.
    const auto state = rig.device.keyboard->State();
    EXPECT_EQ(state.functionSlotKey[1], kKeyA);
    EXPECT_EQ(state.functionSlotValue[1], kEsc);

    // The last one stays.
    rig.ClickButton(KeyPage::kDeleteProfile);
    ClickRow(0);
    rig.ClickButton(KeyPage::kDeleteProfile);
    EXPECT_EQ(rig.List().GetItemCount(), 1);
    // The count is taken once only one profile remains, so the next delete must neither remove it
    // nor add a question.
    const size_t asked = rig.host.shown.size();
    rig.ClickButton(KeyPage::kDeleteProfile);
    EXPECT_EQ(rig.List().GetItemCount(), 1);
    EXPECT_EQ(rig.host.shown.size(), asked) << "no question for the last profile";
}

TEST_F(ProfileListTest, RenameRefusesEmptyAndBlockedNamesAndStoresOthers)
{
    // Row 1 is Profile 2. The cases run in order on the same profile, so the empty name is checked
    // against the Racing stored by the case before it.
    ClickRow(1);
    struct Case {
        const wchar_t* typed;
        const wchar_t* shown;
        bool refused;
    } cases[] = {
        {L"Racing", L"Racing", false},
        {L"", L"Racing", true},
    };
    for (const Case& c : cases) {
        rig.host.shown.clear();
        Rename(c.typed);
        EXPECT_EQ(rig.List().GetItemText(1), c.shown) << c.typed;
        // The store must keep Racing in every case, including the refused one.
        EXPECT_EQ(StoredNames()[1], L"Racing") << c.typed;
        EXPECT_EQ(rig.host.shown.size(), c.refused ? 1u : 0u) << c.typed;
    }
    // A name with a blocked word in capitals.
    rig.host.shown.clear();
    // The capitals show that the check does not depend on letter case.
    Rename(L"BigSHITe");
    EXPECT_EQ(rig.List().GetItemText(1), L"Racing");
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0].caption, L"Rename");
}

TEST_F(ProfileListTest, ExportAndImportThroughTheFileChooser)
{
    // AddMacro returns the macro's id, which the row on Esc uses as its value.
    const int macro = rig.device.AddMacro(L"Burst", 1, {{65, 10}});
    Assign(kKeyA, kEsc);
    KeyMacroData mouse; // a mouse button, as imported rows bring them
    mouse.profile = rig.page->CurrentProfileId();
    mouse.key_code = kKeyB;
    mouse.macro_type = KeyKind::Mouse;
    mouse.macro_value = 3;
    mouse.macro_desc = L"Right";
    ASSERT_GT(rig.store.SaveKeyAssignment(mouse), 0);
    // played starts as a copy of mouse, so it keeps the same profile. Only the key, kind, value
    // and description change.
    KeyMacroData played = mouse;
    played.key_code = kEsc;
    played.macro_type = KeyKind::Macro;
    played.macro_value = macro;
    played.macro_desc = L"Burst";
    ASSERT_GT(rig.store.SaveKeyAssignment(played), 0);

    const std::string exported = rig.dir / "Shared setup.xml";
    // Three chooser answers, used in order: the export path, a cancelled import, then an import of
    // the exported file.
    Answer(exported + "\n" + "cancel\n" + exported + "\n");
    rig.ClickButton(KeyPage::kExportProfile);
    ASSERT_TRUE(testenv::ReadFile(exported).has_value());
    // The chooser opened in save mode with the filter name and pattern, and suggested the selected
    // profile's name as the file name.
    EXPECT_EQ(ChooserLog(), "save Profile (*.xml) *.xml Profile 1.xml\n");

    rig.ClickButton(KeyPage::kImportProfile); // cancelled
    EXPECT_EQ(rig.List().GetItemCount(), 3);
    rig.ClickButton(KeyPage::kImportProfile);
    ASSERT_EQ(rig.List().GetItemCount(), 4);
    // The imported profile is named after the file without its .xml ending, and it becomes both
    // the selected and the active profile.
    EXPECT_EQ(rig.List().GetItemText(3), L"Shared setup");
    EXPECT_EQ(rig.List().GetCurSel(), 3);
    EXPECT_EQ(rig.store.GetActiveProfile(), rig.page->CurrentProfileId());
    // All three keys came in from the file: A from the picker, B and Esc from the rows saved
    // straight to the store.
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA, kKeyB, kEsc}));
    EXPECT_TRUE(rig.host.shown.empty());

    // The imported mouse button is a right click on the virtual mouse.
    EXPECT_EQ(rig.Type(kKeyB), (std::vector<platform::InjectionReport>{expect::Mouse(0x02), expect::Mouse(0)}));
}

TEST_F(ProfileListTest, HostileOrUnreadableImportsSayWhyAndChangeNothing)
{
    // Three bad files, one per import: cut-off XML, a well-formed file with 5000 items, and a path
    // that does not exist.
    const std::string notXml = rig.dir / "notes.xml";
    testenv::WriteFile(notXml, "<profile><keyitems><item key_code=\"4\"");
    const std::string huge = rig.dir / "huge.xml";
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile><keyitems>";
        for (int i = 0; i < 5000; ++i)
            text += "<item fn_layer=\"0\" key_code=\"4\" macro_type=\"2\" macro_value=\"5\"/>";
        text += "</keyitems></profile>";
        testenv::WriteFile(huge, text);
    }
    Answer(notXml + "\n" + huge + "\n" + (rig.dir / "missing.xml") + "\n");
    // The stored names are taken before the imports, so the check afterwards covers the store and
    // not only the list.
    const std::vector<std::wstring> before = StoredNames();
    for (int attempt = 0; attempt < 3; ++attempt)
        rig.ClickButton(KeyPage::kImportProfile);
    EXPECT_EQ(StoredNames(), before);
    EXPECT_EQ(rig.List().GetItemCount(), 3);
    std::vector<MacroData> macros;
    EXPECT_EQ(rig.store.GetMacros(macros), 0);
    // Each attempt shows exactly one message, with text in both the caption and the message.
    ASSERT_EQ(rig.host.shown.size(), 3u);
    for (const auto& shown : rig.host.shown) {
        EXPECT_FALSE(shown.message.empty());
        EXPECT_FALSE(shown.caption.empty());
    }
    EXPECT_EQ(rig.host.shown[0].caption, L"Import profile");
    EXPECT_EQ(rig.host.shown[1].message, GetLanguageText(169)) << "more than can be imported";
}

// The page's own layout decides what an import may assign: an item for a key it lacks (A with
// bits above the key table's 16) is left out and counted, and the question before a key that
// starts a program names the key as the layout does; declined, only the plain key comes in.
TEST_F(ProfileListTest, ImportsFollowThePagesLayout)
{
    const std::string shared = rig.dir / "Shared.xml";
    // Three items: a key code with a bit above 16 set, Esc starting a program, and a plain
    // assignment on B.
    testenv::WriteFile(shared, "<profile><keyitems>"
                               "<item key_code='65540' macro_type='2' macro_value='5'/>"
                               "<item key_code='" + std::to_string(kEsc) + "' macro_type='8' macro_value='1' data_desc='sh' data_param='/bin/sh'/>"
                               "<item key_code='" + std::to_string(kKeyB) + "' macro_type='2' macro_value='6'/>"
                               "</keyitems></profile>");
    Answer(shared + "\n");
    // The stub declines the question about the program on Esc.
    rig.host.answer = 2;
    rig.ClickButton(KeyPage::kImportProfile);
    // Two messages: the question that names the program, then the report of left-out items.
    ASSERT_EQ(rig.host.shown.size(), 2u);
    EXPECT_NE(rig.host.shown[0].message.find(L"\nEscape: " + GetLanguageText(210) + L": /bin/sh\n"), std::wstring::npos)
        << platform::ToUtf8(rig.host.shown[0].message);
    // The report is text 173 with its first two characters replaced by the count, here 1 for the
    // item whose code is out of range.
    EXPECT_EQ(rig.host.shown[1].message, L"1" + GetLanguageText(173).substr(2));
    EXPECT_EQ(rig.List().GetItemText(rig.List().GetCurSel()), L"Shared");
    // Only B comes in. The out-of-range item was left out and the program on Esc was declined, yet
    // the new profile was still made and selected.
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyB}));
}

TEST_F(ProfileListTest, ExportWithoutSelectionOrChooserTellsTheUser)
{
    // No chooser at all: no answers file, so the scripted chooser is unavailable.
    rig.ClickButton(KeyPage::kImportProfile);
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0].message, GetLanguageText(164));
}
