// Combo boxes with their drop-down window, and the pop-up menu.
#include "RecordingBackend.h"
#include "TestDialog.h"

#include "lumo/MComboBox.h"
#include "lumo/MenuWnd.h"
#include "lumo/MessageLoop.h"
#include "lumo/Notifications.h"
#include "lumo/PopupTracker.h"

#include <gtest/gtest.h>

using namespace Lumo;
using namespace LumoTest;

namespace {

// The combo's control id, the first field of every notification record it produces.
constexpr UINT kComboId = 12;
// Message the menu posts to its owner, with the chosen item's command id.
constexpr UINT kMenuMessage = WM_USER + 801;

// Hover, press and release at one point, all sent synchronously in window coordinates built by At.
void Press(HWND h, int x, int y)
{
    SendMessageW(h, WM_MOUSEMOVE, 0, At(x, y));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(h, WM_LBUTTONUP, 0, At(x, y));
}

struct ComboTest : ::testing::Test {
    // Records each native window created, so tests can read its bounds and creation parameters
    // through Find.
    RecordingDesktop desktop;
    TestDialog dialog;
    MComboBox* combo = nullptr;

    void Open(Rect dialogRect, Rect comboRect, int items)
    {
        // onInit runs while the dialog initialises, so combo is set by the time Open returns.
        dialog.onInit = [&](TestDialog& d) {
            combo = static_cast<MComboBox*>(d.CreateControl(L"MComboBox", kComboId, comboRect, nullptr, 1, 1));
        };
        ASSERT_TRUE(dialog.Open(HWND{}, dialogRect));
        ASSERT_NE(combo, nullptr);
        // Item i has text "item i" and data 100 + i.
        for (int i = 0; i < items; ++i)
            combo->AddItem((L"item " + std::to_wstring(i)).c_str(), 100 + i);
    }
    // Pumping after the destroy lets posted closes and self-deletions run before the next test.
    void TearDown() override
    {
        dialog.DestroyWindow();
        PumpMessages();
    }
    // Keeps only the combo's records and drops MN_KEYDOWN; each record holds id, code, wParam and
    // lParam.
    std::vector<std::vector<LPARAM>> ComboNotes()
    {
        std::vector<std::vector<LPARAM>> out;
        for (const auto& n : dialog.notes)
            if (n[0] == LPARAM(kComboId) && n[1] != LPARAM(MN_KEYDOWN))
                out.push_back(n);
        return out;
    }
};

} // namespace

TEST_F(ComboTest, SelectionOperationsAnswerOutOfRangeNeutrally)
{
    Open(Rect(100, 100, 500, 400), Rect(20, 20, 220, 58), 0);
    EXPECT_EQ(combo->GetCurData(), 0) << "no selection";
    EXPECT_EQ(combo->AddItem(L"a", 1), 0);
    EXPECT_EQ(combo->AddItem(L"c", 3), 1);
    EXPECT_EQ(combo->InsertItem(1, L"b", 2), 2) << "count - 1 after the insertion";
    // Positions outside 0 to count are rejected with -1.
    EXPECT_EQ(combo->InsertItem(5, L"x", 9), -1);
    EXPECT_EQ(combo->InsertItem(-2, L"x", 9), -1);
    EXPECT_EQ(combo->GetItemText(1), L"b");

    EXPECT_EQ(combo->SetCurSel(3), 0) << "SetCurSel(count)";
    EXPECT_EQ(combo->GetCurSel(), -1);
    // SelectData returns 1 when found and selects the row holding that data, here row 2 ("c").
    EXPECT_EQ(combo->SelectData(3), 1);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetTitle(), L"c");
    // Unknown data returns 0 and keeps the selection.
    EXPECT_EQ(combo->SelectData(42), 0);
    EXPECT_EQ(combo->GetCurSel(), 2);
    combo->SetItemText(2, L"C");
    EXPECT_EQ(combo->GetTitle(), L"C") << "the shown text follows its item";
    // -1 clears the selection and returns 1; the title then becomes empty and the data 0.
    EXPECT_EQ(combo->SetCurSel(-1), 1);
    EXPECT_EQ(combo->GetTitle(), L"");
    EXPECT_EQ(combo->GetCurData(), 0);
    EXPECT_TRUE(ComboNotes().empty()) << "SetCurSel sends nothing";
}

TEST_F(ComboTest, DropDownGeometry)
{
    const Rect work(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        Rect box;
        int rows;
        Rect expected;
    } cases[] = {
        {"below the box, inset 4 and 6", Rect(100, 100, 300, 138), 5, Rect(104, 140, 294, 302)},
        {"one row", Rect(100, 100, 300, 138), 1, Rect(104, 140, 294, 182)},
        {"near the bottom: above, as wide as the box", Rect(100, 950, 300, 988), 5, Rect(100, 788, 300, 950)},
        {"just fits below", Rect(100, 878, 300, 916), 5, Rect(104, 918, 294, 1080)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MComboBox::DropDownRect(c.box, c.rows, work), c.expected) << c.what;
}

TEST_F(ComboTest, ChoosingARowSelectsItAndNotifiesWithTheRow)
{
    Open(Rect(100, 100, 500, 400), Rect(20, 20, 220, 58), 8);
    Press(dialog.GetSafeHwnd(), 100, 40);
    ASSERT_TRUE(combo->IsDropped());
    CComboBoxWnd* drop = combo->GetDropDown();
    ASSERT_NE(drop, nullptr);
    const HWND dropHwnd = drop->GetSafeHwnd();
    RecordingWindow* native = desktop->Find(L"ComboBoxWnd");
    ASSERT_NE(native, nullptr);
    // Dialog at (100, 100) plus box (20, 20, 220, 58) puts the box at (120, 120, 320, 158);
    // insetting gives (124, 160, 314, 322).
    EXPECT_EQ(native->bounds, Rect(124, 160, 314, 322)) << "8 items: 5 rows, 162 pixels high, below the box";
    EXPECT_TRUE(native->params.noActivate) << "the drop-down never takes the focus";
    ASSERT_NE(drop->GetList(), nullptr);
    EXPECT_GT(drop->GetList()->GetMaxOffset(), 0) << "8 rows in room for 5 scroll";

    // The wheel scrolls the list by a row; row 3 is then at the second row's place.
    SendMessageW(dropHwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), At(200, 200));
    // One wheel step down scrolls by exactly one row.
    EXPECT_EQ(drop->GetList()->GetScrollOffset(), CComboBoxList::kRowHeight);
    const Rect list = drop->GetList()->GetRect();
    // The third visible row, after a one-row scroll, holds item 3.
    Press(dropHwnd, list.left + 20, list.top + CComboBoxList::kRowHeight * 2 + 10);
    PumpMessages();

    EXPECT_FALSE(IsWindow(dropHwnd)) << "the drop-down closes after a choice";
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_EQ(combo->GetTitle(), L"item 3");
    EXPECT_EQ(combo->GetCurData(), 103);
    // Exactly one record: MN_CLICK with the chosen row as wParam.
    const std::vector<std::vector<LPARAM>> expected = {{LPARAM(kComboId), LPARAM(MN_CLICK), 3, 0}};
    EXPECT_EQ(ComboNotes(), expected);
}

TEST_F(ComboTest, OpensUpwardsNearTheBottomOfTheWorkArea)
{
    // Box on screen is (120, 1000, 320, 1038); three rows are 102 high and would pass 1080 below,
    // so the list ends at y 1000.
    Open(Rect(100, 900, 500, 1060), Rect(20, 100, 220, 138), 3);
    Press(dialog.GetSafeHwnd(), 100, 120);
    RecordingWindow* native = desktop->Find(L"ComboBoxWnd");
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->bounds, Rect(120, 1000 - 102, 320, 1000)) << "3 rows ending at the box's top edge";
}

TEST_F(ComboTest, APressElsewhereClosesTheDropDown)
{
    Open(Rect(100, 100, 500, 400), Rect(20, 20, 220, 58), 3);
    Press(dialog.GetSafeHwnd(), 100, 40);
    ASSERT_TRUE(combo->IsDropped());
    const HWND dropHwnd = combo->GetDropDown()->GetSafeHwnd();
    // Down and up outside both the box and the list, with no move between.
    SendMessageW(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(350, 250));
    SendMessageW(dialog.GetSafeHwnd(), WM_LBUTTONUP, 0, At(350, 250));
    PumpMessages();
    EXPECT_FALSE(IsWindow(dropHwnd));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_TRUE(ComboNotes().empty());
}

TEST_F(ComboTest, TheOwnerLosingActivationClosesTheDropDown)
{
    Open(Rect(100, 100, 500, 400), Rect(20, 20, 220, 58), 3);
    Press(dialog.GetSafeHwnd(), 100, 40);
    const HWND dropHwnd = combo->GetDropDown()->GetSafeHwnd();
    // Deactivating the owner closes the drop-down and removes it from PopupTracker's open set.
    dialog.Deliver(WM_NCACTIVATE, 0, 0);
    PumpMessages();
    EXPECT_FALSE(IsWindow(dropHwnd));
    EXPECT_FALSE(PopupTracker::IsOpen(dropHwnd));
}

TEST_F(ComboTest, ActivationThatGoesToTheDropDownKeepsItOpen)
{
    // Desktops whose focus follows the pointer may hand the activation to the pop-up.
    Open(Rect(100, 100, 500, 400), Rect(20, 20, 220, 58), 3);
    Press(dialog.GetSafeHwnd(), 100, 40);
    const HWND dropHwnd = combo->GetDropDown()->GetSafeHwnd();
    // Both are queued and handled by one pump in order: the owner's deactivation, then the
    // drop-down's activation.
    PostMessageW(dialog.GetSafeHwnd(), WM_NCACTIVATE, 0, 0);
    PostMessageW(dropHwnd, WM_NCACTIVATE, 1, 0);
    PumpMessages();
    EXPECT_TRUE(IsWindow(dropHwnd));
    EXPECT_TRUE(combo->IsDropped());
}

TEST_F(ComboTest, DestroyingTheBoxWithItsListOpenLeavesNothingBehind)
{
    Open(Rect(100, 100, 500, 400), Rect(20, 20, 220, 58), 3);
    Press(dialog.GetSafeHwnd(), 100, 40);
    const HWND dropHwnd = combo->GetDropDown()->GetSafeHwnd();
    // Removing the control destroys the combo with its list open; the pointer is dangling after
    // that, so it is cleared.
    dialog.GetPaintManager().RemoveControl(combo);
    combo = nullptr;
    PumpMessages();
    EXPECT_FALSE(IsWindow(dropHwnd)) << "the orphaned drop-down closed and deleted itself";
}

// A box made before it had a size (as pages make their controls) shows its text once placed.
TEST_F(ComboTest, TextFollowsASizeGivenAfterCreation)
{
    // An empty rectangle gives the box no size at creation.
    Open(Rect(100, 100, 500, 400), Rect(), 1);
    combo->SetTextColor(0xFFFF0000);
    combo->SetRect(Rect(20, 20, 220, 58));
    combo->SetCurSel(0);
    dialog.Invalidate();
    PumpMessages();
    const Canvas& b = *dialog.GetPaintManager().GetBackBuffer();
    int red = 0;
    // Counts pixels inside the box's rectangle in the dialog's back buffer with red above 0xC0 and
    // green below 0x40; more than 30 means the text was drawn.
    for (int x = 20; x < 220; ++x)
        for (int y = 20; y < 58; ++y)
            red += (b.GetPixel(x, y) >> 16 & 0xFF) > 0xC0 && (b.GetPixel(x, y) >> 8 & 0xFF) < 0x40;
    EXPECT_GT(red, 30) << "\"item 0\" in the box";
}

// ---- menus ----

namespace {

// A menu that tells when it is gone.
class WatchedMenu : public MenuWnd {
public:
    WatchedMenu(MObject* owner, bool* gone) : MenuWnd(owner), m_gone(gone) {}
    // Sets the flag the fixture passed in, which must outlive the menu.
    ~WatchedMenu() override { *m_gone = true; }

private:
    bool* m_gone;
};

struct MenuTest : ::testing::Test {
    RecordingDesktop desktop;
    TestDialog dialog;
    bool gone = false;
    WatchedMenu* menu = nullptr;
    // Kept apart because the menu deletes itself, leaving the handle to check with IsWindow.
    HWND menuHwnd;

    void SetUp() override
    {
        // The dialog records kMenuMessage in `seen`, which the click tests compare.
        dialog.watched = {kMenuMessage};
        ASSERT_TRUE(dialog.Open());
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        PumpMessages();
    }
    void OpenMenu(Point at)
    {
        menu = new WatchedMenu(&dialog, &gone); // deletes itself, as every menu does
        ASSERT_EQ(menu->Create(dialog.GetSafeHwnd(), at, kMenuMessage, L"", 30, 200, BACK_MODE_NINEGRID), 1);
        EXPECT_EQ(menu->AddMenu(L"Restore default", 606), -1);
        menu->AddMenu(L"Macro\u2026", 608);
        menu->AddMenu(L"System shortcut\u2026", 609);
        menu->AddMenu(L"Disable", 607);
        menuHwnd = menu->GetSafeHwnd();
    }
};

} // namespace

TEST_F(MenuTest, ItemsStackAndTheWindowFitsThem)
{
    OpenMenu(Point(300, 300));
    RecordingWindow* native = desktop->Find(L"Menu Window");
    ASSERT_NE(native, nullptr);
    // 6 pixels of padding above and below and 35 per item: 4 items make 152.
    EXPECT_EQ(native->bounds, Rect(300, 300, 500, 300 + 6 + 4 * 35 + 6));
    EXPECT_TRUE(native->params.noActivate);
    const auto& items = menu->GetItems();
    ASSERT_EQ(items.size(), 4u);
    // The second item starts at 6 + 35 = 41, inset 2 pixels on each side of the 200-pixel width.
    EXPECT_EQ(items[1]->GetRect(), Rect(2, 41, 198, 76));
    EXPECT_EQ(std::wstring(items[1]->GetClassNameW()), L"MenuItem");

    // Hiding the second item shrinks the window to 117 and moves the third item into its slot.
    menu->SetItemVisible(L"Macro\u2026", 0);
    EXPECT_EQ(native->bounds.Height(), 6 + 3 * 35 + 6) << "hidden items take no room";
    EXPECT_EQ(items[2]->GetRect(), Rect(2, 41, 198, 76));
    menu->CloseWindow();
    PumpMessages();
    EXPECT_TRUE(gone);
}

TEST_F(MenuTest, AClickPostsTheCommandAndTheMenuDeletesItself)
{
    OpenMenu(Point(300, 300));
    // y = 6 + 70 + 10 = 86 lies in the third item's band, 76 to 111, whose command is 609.
    Press(menuHwnd, 50, 6 + 2 * 35 + 10); // the third item
    PumpMessages();
    const std::vector<std::vector<LPARAM>> expected = {{LPARAM(kMenuMessage), 0, 609}};
    // One record: the message, wParam 0 and lParam holding the command.
    EXPECT_EQ(dialog.seen, expected);
    EXPECT_FALSE(IsWindow(menuHwnd));
    EXPECT_TRUE(gone);
}

TEST_F(MenuTest, APressThatLeavesTheItemChoosesNothing)
{
    OpenMenu(Point(300, 300));
    // Pressing the first item and releasing over the second chooses nothing and keeps the menu
    // open.
    SendMessageW(menuHwnd, WM_MOUSEMOVE, 0, At(50, 20));
    SendMessageW(menuHwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 20));
    SendMessageW(menuHwnd, WM_MOUSEMOVE, MK_LBUTTON, At(50, 60));
    SendMessageW(menuHwnd, WM_LBUTTONUP, 0, At(50, 60));
    PumpMessages();
    EXPECT_TRUE(dialog.seen.empty());
    EXPECT_TRUE(IsWindow(menuHwnd));
    menu->CloseWindow();
    PumpMessages();
}

TEST_F(MenuTest, APressInTheOwnerClosesAndDeletesTheMenu)
{
    OpenMenu(Point(300, 300));
    // A press in the owner closes the menu and posts no command.
    dialog.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    dialog.Deliver(WM_LBUTTONUP, 0, At(10, 10));
    PumpMessages();
    EXPECT_FALSE(IsWindow(menuHwnd));
    EXPECT_TRUE(gone);
    EXPECT_TRUE(dialog.seen.empty());
}

TEST_F(MenuTest, AMenuWhoseOwnerGoesAwayIsFreedAtOnce)
{
    OpenMenu(Point(300, 300));
    dialog.DestroyWindow(); // no loop runs afterwards to deliver a posted close
    EXPECT_TRUE(gone);
    EXPECT_FALSE(IsWindow(menuHwnd));
}

TEST_F(MenuTest, NearTheBottomRightCornerTheMenuOpensUpAndLeft)
{
    OpenMenu(Point(1900, 1070));
    RecordingWindow* native = desktop->Find(L"Menu Window");
    ASSERT_NE(native, nullptr);
    // The menu's far corner lands on the given point: x from 1900 − 200, y from 1070 − 152.
    EXPECT_EQ(native->bounds, Rect(1700, 1070 - 152, 1900, 1070));
    menu->CloseWindow();
    PumpMessages();
}
