// The custom key dialog: macros and shortcuts chosen through window input, stored on confirm.
#include "KeyPageTestSupport.h"

#include "keys/CustomKeyDlg.h"
#include "keycodes/KeyFunction.h"
#include "lumo/MControlFont.h"
#include "lumo/Manager.h"
#include "store/DataStore.h"
#include "support/TestLanguage.h"

namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::kShortcutCount;

using namespace Lumo;
using namespace LumoTest;
using namespace keypagetest;
using keystead::keys::CustomKeyDlg;

namespace {

constexpr int kProfile = 4;
constexpr int kKeyA = 4;

struct CustomKeyDlgTest : ::testing::Test {
    testenv::ScopedLanguage language{1033, "1=Close\n22=Confirm\n204=Function type\n206=Macro\n209=System shortcut\n"
                                           "293=No events\n331=Macro\n701=Select all\n710=Switch windows\n"};
    DataStore store;
    RecordedPrompts prompts;
    TestDialog owner;

    void SetUp() override
    {
        Manager::SetSkinFolder(L"" KEYSTEAD_PROGRAM_DIR "/skins/theme1/");
        ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
        ASSERT_TRUE(owner.Open(HWND{}, Rect(0, 0, 1000, 700)));
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        PumpMessages();
        Manager::SetSkinFolder(L"");
    }

    // Runs the dialog: `drive` acts on it through its window, then the modal loop gives the result.
    int Run(int mode, const std::function<void(CustomKeyDlg&)>& drive, int keyCode = kKeyA)
    {
        CustomKeyDlg dialog(keyCode, kProfile, mode, store, prompts);
        EXPECT_TRUE(dialog.Open(owner));
        drive(dialog);
        return dialog.ShowModal();
    }
    static MComboBox& Combo(CustomKeyDlg& d, UINT id) { return *dynamic_cast<MComboBox*>(d.GetControl(id)); }
    static std::wstring Title(CustomKeyDlg& d, UINT id) { return dynamic_cast<MControlFont*>(d.GetControl(id))->GetTitle(); }
    static void Confirm(CustomKeyDlg& d)
    {
        Press(d.GetSafeHwnd(), Centre(d.GetControl(CustomKeyDlg::kConfirm)->GetRect()));
    }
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
    std::vector<KeyMacroData> Stored()
    {
        std::vector<KeyMacroData> rows;
        store.GetLayerAssignments(kProfile, 0, rows);
        return rows;
    }
};

} // namespace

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
    for (const bool withEmptyMacro : {false, true}) {
        if (withEmptyMacro)
            MacroWithEvents(L"Macro 1", 0);
        prompts.shown.clear();
        const int result = Run(CustomKeyDlg::kMacroMode, [](CustomKeyDlg& d) {
            Confirm(d);
            PumpMessages();
            EXPECT_TRUE(IsWindow(d.GetSafeHwnd())) << "the refusal keeps the dialog open";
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
    };
    for (const Case& c : cases) {
        Run(c.mode, [&](CustomKeyDlg& d) {
            EXPECT_EQ(std::wstring(d.GetWindowClassName()), L"CustomKeyDlg");
            EXPECT_EQ(d.GetClient().Width(), CustomKeyDlg::kWidth);
            EXPECT_EQ(d.GetClient().Height(), CustomKeyDlg::kHeight);
            EXPECT_EQ(Title(d, CustomKeyDlg::kTitle), c.title);
            EXPECT_EQ(Title(d, CustomKeyDlg::kKeyName), c.keyName);
            EXPECT_EQ(Combo(d, CustomKeyDlg::kModeList).GetCount(), 1);
            for (UINT id = CustomKeyDlg::kKeyField; id <= CustomKeyDlg::kOpenFile; ++id)
                EXPECT_FALSE(d.GetControl(id)->IsVisible()) << id;
            d.DoCancel();
        }, c.keyCode);
    }
}
