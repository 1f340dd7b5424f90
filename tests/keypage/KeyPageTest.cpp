// The key page end to end: window input on the page, the store, the filter's key table and what
// the virtual device types when the key is pressed.
#include "PageRig.h"

#include "keys/CustomKeyDlg.h"
#include "lumo/MEdit.h"
#include "keycodes/KeyFunction.h"
#include "softkeys/Reports.h"

using keystead::store::KeyMacroData;

namespace KeyKind = keystead::keycodes::KeyKind;

using namespace Lumo;
using namespace keypagetest;
using keystead::keys::CustomKeyDlg;

namespace {

constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
constexpr int kEsc = 0x29;
constexpr int kFn = 255;
// Picker code for volume up; when typed it gives consumer usage 0x00E9.
constexpr int kVolumeUp = 234;

// Each test starts a full rig. A fatal failure during Start stops the test in SetUp.
struct KeyPageTest : ::testing::Test {
    PageRig rig;
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(rig.Start()); }
};

using Reports = std::vector<platform::InjectionReport>;

} // namespace

TEST_F(KeyPageTest, AnEmptyStoreShowsThreeProfilesTheFirstActiveAndNothingHeldBack)
{
    ASSERT_EQ(rig.List().GetItemCount(), 3);
    EXPECT_EQ(rig.List().GetItemText(0), L"Profile 1");
    EXPECT_EQ(rig.List().GetCurSel(), 0);
    // A list row's item data is its profile id, and the first row is also the store's active
    // profile.
    EXPECT_EQ(rig.page->CurrentProfileId(), int(rig.List().GetItemData(0)));
    EXPECT_EQ(rig.store.GetActiveProfile(), rig.page->CurrentProfileId());
    EXPECT_TRUE(rig.HeldBack().empty());
    // More than 100 keys shows that the layout file was loaded into the picture.
    EXPECT_GT(rig.Picture().GetKeyCount(), 100) << "the layout's keys are on the picture";
    EXPECT_EQ(rig.window.GetControl(KeyPage::kAddProfile)->GetTooltip(), L"Add profile");
    EXPECT_EQ(rig.window.GetControl(KeyPage::kImportProfile)->GetTooltip(), L"Import");
}

TEST_F(KeyPageTest, PickingAKeyOrAMediaKeyStoresMarksAndTypesIt)
{
    // Esc becomes A: held back by the filter, typed as A.
    rig.ClickKey(kEsc);
    EXPECT_EQ(rig.page->SelectedKey(), kEsc);
    // With a key selected, a pick in the picker stores at once a row of kind Key whose value is
    // the picked code.
    rig.Pick(kKeyA);
    KeyMacroData row = rig.Stored(kEsc);
    EXPECT_EQ(row.macro_type, KeyKind::Key);
    EXPECT_EQ(row.macro_value, kKeyA);
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kEsc}));
    // One report with A held, then an empty report for the release.
    EXPECT_EQ(rig.Type(kEsc), (Reports{expect::Keys({kKeyA}), expect::Keys({})}));

    // B becomes volume up: a consumer usage and its release.
    rig.ClickKey(kKeyB);
    rig.Pick(kVolumeUp);
    row = rig.Stored(kKeyB);
    EXPECT_EQ(row.macro_type, KeyKind::Key);
    EXPECT_EQ(row.macro_value, kVolumeUp);
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kEsc, kKeyB}));
    EXPECT_EQ(rig.Type(kKeyB), (Reports{expect::Consumer(0x00E9), expect::Consumer(0)}));

    // Marks, tip and the picker's tick come from the store when the key is clicked again.
    std::map<int, int> checked;
    // A key with an assignment is marked 1. A stays 0, since it is only the target of Esc.
    for (KEY_INFO* k : rig.Picture().GetKeyItems())
        checked[int(k->keyValue)] = k->checked;
    EXPECT_EQ(checked[kEsc], 1);
    EXPECT_EQ(checked[kKeyB], 1);
    EXPECT_EQ(checked[kKeyA], 0);
    rig.ClickKey(kEsc);
    EXPECT_GE(rig.Picker().GetCheckIndex(), 0) << "the kind-2 key ticks its picker entry";
}

TEST_F(KeyPageTest, DisableAndRestoreThroughTheKeyMenu)
{
    rig.RightClickKey(kKeyA);
    rig.ChooseMenu(KeyPage::kDisableCommand);
    KeyMacroData row = rig.Stored(kKeyA);
    EXPECT_EQ(row.macro_type, KeyKind::Disabled);
    // Disabling stores kind Disabled with value 1 and the menu's text as the description.
    EXPECT_EQ(row.macro_value, 1);
    EXPECT_EQ(row.macro_desc, L"Disable key");
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA}));
    EXPECT_TRUE(rig.Type(kKeyA).empty()) << "a disabled key is swallowed";
    for (KEY_INFO* k : rig.Picture().GetKeyItems())
        if (int(k->keyValue) == kKeyA) {
            EXPECT_EQ(k->tipText1, L"Disable key");
            EXPECT_EQ(k->tipText2, L"");
        }

    rig.RightClickKey(kKeyA);
    rig.ChooseMenu(KeyPage::kRestoreCommand);
    // Restore deletes the assignment row; no default row is written in its place.
    EXPECT_FALSE(rig.store.GetKeyAssignment(rig.page->CurrentProfileId(), 0, kKeyA, row));
    EXPECT_TRUE(rig.HeldBack().empty()) << "the restored key goes back to the system";
    // A false result means the filter did not take the press. The release is sent as well, so the
    // key is not left down.
    EXPECT_FALSE(rig.filter->PressPhysicalKey(kKeyA, true));
    rig.filter->PressPhysicalKey(kKeyA, false);
}

TEST_F(KeyPageTest, AShortcutAndAMacroThroughTheCustomKeyDialog)
{
    const int macro = rig.device.AddMacro(L"Macro 1", 1, {{65, 10}});
    // RunModal calls driveModal before ShowModal, so the dialog the key menu opens is driven here
    // in place of the user.
    rig.host.driveModal = [](MDialog& d) {
        auto& values = *dynamic_cast<MComboBox*>(d.GetControl(CustomKeyDlg::kValueList));
        // Row 1 of the shortcut list is stored as value 2, one more than the row, as in the
        // dialog's own test.
        ChooseRow(d.GetSafeHwnd(), values, 1); // copy
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kConfirm)->GetRect()));
    };
    rig.RightClickKey(kKeyA);
    rig.ChooseMenu(KeyPage::kShortcutCommand);
    KeyMacroData row = rig.Stored(kKeyA);
    EXPECT_EQ(row.macro_type, KeyKind::Shortcut);
    EXPECT_EQ(row.macro_value, 2);
    EXPECT_EQ(row.macro_desc, L"Copy");
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA}));
    const Reports copy = rig.Type(kKeyA);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.front(), expect::Keys({0xE0}));

    rig.host.driveModal = [](MDialog& d) {
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kConfirm)->GetRect()));
    };
    rig.RightClickKey(kKeyB);
    rig.ChooseMenu(KeyPage::kMacroCommand);
    row = rig.Stored(kKeyB);
    // The macro dialog starts on its first macro, so a bare confirm stores the only macro.
    EXPECT_EQ(row.macro_type, KeyKind::Macro);
    EXPECT_EQ(row.macro_value, macro);
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA, kKeyB}));

    // Closing the dialog changes nothing.
    rig.host.driveModal = [](MDialog& d) {
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kClose)->GetRect()));
    };
    rig.RightClickKey(kEsc);
    rig.ChooseMenu(KeyPage::kMacroCommand);
    // Closing stores nothing, so Esc still has no assignment.
    EXPECT_FALSE(rig.store.GetKeyAssignment(rig.page->CurrentProfileId(), 0, kEsc, row));
}

// The functions of key data rows through the key menu: a web page with its key tip, and a profile
// switch that the key, once pressed, carries out as a click in the profile list does.
TEST_F(KeyPageTest, KeyDataFunctionsThroughTheKeyMenu)
{
    rig.host.driveModal = [](MDialog& d) {
        dynamic_cast<MEdit*>(d.GetControl(CustomKeyDlg::kKeyField))->SetEditText(L"example.org");
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kConfirm)->GetRect()));
    };
    rig.RightClickKey(kKeyA);
    rig.ChooseMenu(KeyPage::kWebCommand);
    EXPECT_EQ(rig.Stored(kKeyA).macro_type, KeyKind::WebAddress);
    for (KEY_INFO* k : rig.Picture().GetKeyItems())
        if (int(k->keyValue) == kKeyA) {
            EXPECT_EQ(k->checked, 1);
            EXPECT_EQ(k->tipText1, L"Open web page");
            EXPECT_EQ(k->tipText2, L"example.org");
        }

    // Profile 2 holds Esc back; the dialog offers it first.
    const int second = int(rig.List().GetItemData(1));
    KeyMacroData esc;
    esc.profile = second;
    esc.key_code = kEsc;
    esc.macro_type = KeyKind::Key;
    esc.macro_value = kKeyB;
    // Written straight to the store, so the page learns of it only when the switch loads profile
    // 2.
    ASSERT_GT(rig.store.SaveKeyAssignment(esc), 0);
    rig.host.driveModal = [](MDialog& d) {
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kConfirm)->GetRect()));
    };
    rig.RightClickKey(kKeyB);
    rig.ChooseMenu(KeyPage::kProfileCommand);
    const KeyMacroData row = rig.Stored(kKeyB);
    EXPECT_EQ(row.macro_type, KeyKind::SwitchProfile);
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kKeyA, kKeyB}));

    // The profile key sends no reports. Its key data id is posted to the host instead.
    EXPECT_TRUE(rig.Type(kKeyB).empty());
    ASSERT_EQ(rig.softKeyHost.Posted(), std::vector<int>{row.macro_value});
    // The switch reaches the page through softKeyHost.switchProfile, which calls
    // page->SwitchProfile.
    rig.execution->RunKeyOtherData(row.macro_value); // as the main window runs message 1092
    EXPECT_EQ(rig.page->CurrentProfileId(), second);
    EXPECT_EQ(rig.List().GetCurSel(), 1);
    EXPECT_EQ(rig.store.GetActiveProfile(), second);
    // The filter's table now holds only profile 2's Esc; A and B belonged to the previous profile.
    EXPECT_EQ(rig.HeldBack(), (std::set<uint16_t>{kEsc}));
    for (KEY_INFO* k : rig.Picture().GetKeyItems())
        EXPECT_EQ(k->checked, int(k->keyValue) == kEsc ? 1 : 0) << "the picture shows profile 2";

    // A row whose profile has gone changes nothing.
    rig.execution->RunKeyOtherData(rig.store.AddKeyOtherData(L"Gone", L"99", KeyKind::SwitchProfile));
    EXPECT_EQ(rig.page->CurrentProfileId(), second);
    EXPECT_EQ(rig.List().GetCurSel(), 1);
}

TEST_F(KeyPageTest, TheFnKeyNeverGetsAFunction)
{
    // Clicking Fn gives a prompt and leaves nothing selected (-1).
    rig.ClickKey(kFn);
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0].caption, L"Fn key");
    EXPECT_EQ(rig.Picture().GetSelectItem(), -1);
    // The pick has no key to go to and gives the second prompt. The right click that follows gives
    // the third.
    rig.Pick(kKeyA);
    rig.RightClickKey(kFn);
    EXPECT_FALSE(IsWindow(rig.page->KeyMenuWindow())) << "no menu for the Fn key";
    EXPECT_EQ(rig.host.shown.size(), 3u) << "the click, the choice and the right click each say so";
    KeyMacroData row;
    EXPECT_FALSE(rig.store.GetKeyAssignment(rig.page->CurrentProfileId(), 0, kFn, row));
    EXPECT_TRUE(rig.HeldBack().empty());
}
