// The key function picker and the two list controls in a window: picking entries and their
// marks, the function icons' tips, cap drawing; rows, rename start/commit/cancel, delay
// edits and their bounds, scrolling.
#include "TestDialog.h"

#include "devicecontrols/InPlaceEdit.h"
#include "lumo/CRecordList.h"
#include "lumo/DListBox.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/MPanel.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <gtest/gtest.h>

using namespace Lumo;
using namespace LumoTest;

namespace {

// The value a press reports when it hits no entry: -1 made a UINT and then widened. On a 64-bit
// LPARAM this is 0xFFFFFFFF, not -1, so the notes compare against this constant.
constexpr LPARAM kNone = LPARAM(UINT(-1));
// Drops the top byte so a pixel compares by colour alone; 0xFFFF0000 becomes 0xFF0000.
std::uint32_t Rgb(const Canvas& c, int x, int y) { return c.GetPixel(x, y) & 0xFFFFFF; }

// Each test gets its own temporary skins and dialog. The dialog is declared after the skins, so it
// is destroyed before them. TearDown closes the window and pumps the queue so the work the close
// posts runs while the fixture still exists.
struct WindowFixture : ::testing::Test {
    TempSkins skins;
    TestDialog dialog;

    void TearDown() override
    {
        dialog.DestroyWindow();
        PumpMessages();
    }
    // These controls live in pages only, as the program makes them.
    static MControl* InPage(TestDialog& d, const wchar_t* className, UINT id, Rect rect)
    {
        // A tab layout page with id 900 + id covers the dialog's client area. The control is first
        // created on the dialog itself, which must fail, and then in the page. If the page is
        // missing, this returns null, which each SetUp rejects with ASSERT_NE.
        auto* page = static_cast<MPanel*>(d.CreateControl(L"MTabLayout", 900 + id, d.GetClientRect()));
        EXPECT_EQ(d.CreateControl(className, id, rect), nullptr) << "not a window's control";
        return page ? page->CreateControl(className, id, rect) : nullptr;
    }
    void Move(int x, int y) { dialog.Deliver(WM_MOUSEMOVE, 0, At(x, y)); }
    // The move comes first so the control under the point is already hovered when the press
    // arrives.
    void Click(int x, int y)
    {
        Move(x, y);
        dialog.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        dialog.Deliver(WM_LBUTTONUP, 0, At(x, y));
    }
    void RightClick(int x, int y)
    {
        Move(x, y);
        dialog.Deliver(WM_RBUTTONDOWN, MK_RBUTTON, At(x, y));
        dialog.Deliver(WM_RBUTTONUP, 0, At(x, y));
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text)
            dialog.Deliver(WM_CHAR, WPARAM(c), 1);
    }
    void Key(UINT vk) { dialog.Deliver(WM_KEYDOWN, vk, 1); }
    // Lets queued timers run (the editor closes on a timer when the focus leaves it).
    bool Until(const std::function<bool()>& done)
    {
        // Pumps real messages for up to ten seconds and returns done() once more, so a timeout
        // shows up as a failed assertion instead of a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            Message m;
            if (GetMessageW(m))
                DispatchMessageW(m);
        }
        return done();
    }
    std::vector<std::vector<LPARAM>> NotesOf(UINT id)
    {
        // Each note holds the control id, the code and two parameters. This keeps the last three
        // for one control and skips key-down notes, so sequences compare without them.
        std::vector<std::vector<LPARAM>> out;
        for (const auto& n : dialog.notes)
            if (n[0] == LPARAM(id) && n[1] != LPARAM(MN_KEYDOWN))
                out.push_back({n[1], n[2], n[3]});
        return out;
    }
    const Canvas& Paint()
    {
        // Invalidates the whole dialog and pumps the queue so the paint reaches the back buffer
        // before it is read.
        dialog.Invalidate();
        PumpMessages();
        return *dialog.GetPaintManager().GetBackBuffer();
    }
};

// ---- the picker ----

struct PickerTest : WindowFixture {
    KeyFuncControl* picker = nullptr;
    // GetItem rects are relative to the picker; RectOf adds these offsets to turn them into dialog
    // points.
    static constexpr int kLeft = 10, kTop = 10;

    void SetUp() override
    {
        // Cap frames 40 x 28: an 8-pixel red border round a blue middle; frame 2 green.
        skins.Png("cap.png", 160, 28, [](cairo_t* cr) {
            for (int f = 0; f < 4; ++f) {
                Fill(cr, f * 40, 0, 40, 28, 0xFFFF0000);
                Fill(cr, f * 40 + 8, 8, 24, 12, f == 2 ? 0xFF00FF00 : 0xFF0000FF);
            }
        });
        dialog.onInit = [this](TestDialog& d) {
            picker = static_cast<KeyFuncControl*>(
                InPage(d, L"KeyFuncControl", 30, Rect(kLeft, kTop, kLeft + 910, kTop + 240)));
            picker->SetImage(L"cap.png", 4);
            picker->InitItemInfo();
        };
        // 940 x 270 leaves room for the 910 x 240 picker at (10, 10).
        ASSERT_TRUE(dialog.Open(HWND{}, Rect(0, 0, 940, 270)));
        ASSERT_NE(picker, nullptr);
    }
    int IndexOf(const std::wstring& label, int code)
    {
        // A linear search that needs both the label and the code to match, because labels repeat;
        // -1 when nothing matches.
        for (int i = 0; i < picker->GetItemCount(); ++i) {
            std::wstring text;
            int c = 0;
            Rect r;
            picker->GetItem(i, text, c, r);
            if (text == label && c == code)
                return i;
        }
        return -1;
    }
    Rect RectOf(int index)
    {
        std::wstring text;
        int code = 0;
        Rect r;
        picker->GetItem(index, text, code, r);
        r.OffsetRect(kLeft, kTop);
        return r;
    }
};

TEST_F(PickerTest, FixedTableWithDuplicateLabelsToldApartByCode)
{
    // The table always has 122 entries. "Enter" appears with codes 40 and 88, and "-" with codes
    // 45 and 86.
    EXPECT_EQ(picker->GetItemCount(), 122);
    const int enter = IndexOf(L"Enter", 40), padEnter = IndexOf(L"Enter", 88);
    ASSERT_GE(enter, 0);
    ASSERT_GE(padEnter, 0);
    EXPECT_NE(enter, padEnter);
    EXPECT_GE(IndexOf(L"-", 45), 0);
    EXPECT_GE(IndexOf(L"-", 86), 0);
    EXPECT_EQ(RectOf(IndexOf(L"+", 87)).Height(), 61); // the keypad's tall keys
    // Space is 224 pixels wide and 28 high, placed in dialog coordinates.
    EXPECT_EQ(RectOf(IndexOf(L"Space", 44)), Rect(kLeft + 159, kTop + 208, kLeft + 383, kTop + 236));
}

TEST_F(PickerTest, PressesPickEntriesAndMarksFollowTheFunction)
{
    int unused = 0, code = 0, b = 0, c = 0;
    std::wstring text;
    const int a = IndexOf(L"A", 4);
    // Marking the entry with code 4 shows frame 2 on it. It still leaves GetCurItemData false,
    // because only a press makes a current entry.
    picker->SetItemCheckByItemData(4, 0, 0);
    EXPECT_EQ(picker->FrameOf(a), 2);
    EXPECT_FALSE(picker->GetCurItemData(unused, code, b, c, text));
    picker->SetItemCheckByItemData(0, 0, 0);
    EXPECT_EQ(picker->GetCheckIndex(), -1);
    // A code alone is not enough: the triple must match an entry, otherwise no entry is checked.
    picker->SetItemCheckByItemData(4, 1, 0); // no entry has that triple
    EXPECT_EQ(picker->GetCheckIndex(), -1);

    // Between Esc and F1: no entry.
    Click(kLeft + 50, kTop + 50);
    EXPECT_EQ(NotesOf(30).back(), (std::vector<LPARAM>{MN_LBUTTONDOWN, kNone, 0}));
    EXPECT_FALSE(picker->GetCurItemData(unused, code, b, c, text));

    const Rect keypadEnter = RectOf(IndexOf(L"Enter", 88));
    // Rect bottoms are exclusive, so bottom - 1 is the key's last row. This checks that the hit
    // test counts the edge pixel.
    Click(keypadEnter.left, keypadEnter.bottom - 1); // its bottom-left pixel
    EXPECT_EQ(NotesOf(30).back()[1], LPARAM(IndexOf(L"Enter", 88)));
    ASSERT_TRUE(picker->GetCurItemData(unused, code, b, c, text));
    EXPECT_EQ(code, 88);
    EXPECT_EQ(text, L"Enter");
    EXPECT_EQ(picker->FrameOf(IndexOf(L"Enter", 88)), 2);
    // Only presses notify; the wheel is swallowed.
    const std::size_t notes = NotesOf(30).size();
    // A wheel turn over the keys adds no note.
    dialog.Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), At(kLeft + 100, kTop + 100));
    EXPECT_EQ(NotesOf(30).size(), notes);
}

TEST_F(PickerTest, FunctionIconsShowTheirNamesAsTips)
{
    // Code 242 gets the label "Calculator", which IndexOf then finds. Code 9999 matches no entry;
    // the test only needs that call to be harmless.
    picker->SetItemDesc(242, L"Calculator");
    picker->SetItemDesc(9999, L"nobody");
    const Rect calc = RectOf(IndexOf(L"Calculator", 242));
    // Two moves one pixel apart inside the icon; the tooltip is checked after the second.
    Move(calc.left + 5, calc.top + 5);
    Move(calc.left + 6, calc.top + 5);
    EXPECT_EQ(dialog.GetPaintManager().GetTooltipText(), L"Calculator");
    EXPECT_EQ(dialog.GetPaintManager().GetTooltipOwner(), picker);
    const Rect q = RectOf(IndexOf(L"Q", 20));
    Move(q.left + 5, q.top + 5);
    Move(q.left + 6, q.top + 5);
    // Over a plain letter key the picker does not own the tooltip.
    EXPECT_NE(dialog.GetPaintManager().GetTooltipOwner(), picker);
}

TEST_F(PickerTest, WideCapsAreNineGridsNarrowOnesStretched)
{
    const Canvas& b = Paint();
    // For wide caps the 8-pixel border keeps its width. So x + 3 is red and x + 12 is already the
    // blue middle.
    for (const auto& [label, code] : {std::pair{L"Space", 44}, std::pair{L"Back", 42}}) {
        const Rect r = RectOf(IndexOf(label, code));
        EXPECT_EQ(Rgb(b, r.left + 3, r.top + 14), 0xFF0000u);  // the border keeps its 8 pixels
        EXPECT_EQ(Rgb(b, r.left + 12, r.top + 14), 0x0000FFu); // and the middle starts after them
    }
    const Rect esc = RectOf(IndexOf(L"Esc", 41));
    // Esc is narrow, so its cap is stretched as a whole, and its left edge still shows the red
    // border.
    EXPECT_EQ(Rgb(b, esc.left + 3, esc.top + 14), 0xFF0000u);
    picker->SetItemCheckByItemData(41, 0, 0);
    // After Esc is marked, its middle shows frame 2's green.
    EXPECT_EQ(Rgb(Paint(), esc.left + 18, esc.top + 9), 0x00FF00u); // the chosen frame
}

// ---- the name list ----

struct NameListTest : WindowFixture {
    DListBox* list = nullptr;
    // 160 pixels high at 32 per row gives 5 rows. RowY points at a row's centre, so row 4 is y =
    // 164.
    static constexpr Rect kList{20, 20, 220, 180}; // 5 rows of 32

    void SetUp() override
    {
        dialog.onInit = [this](TestDialog& d) {
            list = static_cast<DListBox*>(InPage(d, L"DListBox", 40, kList));
            d.AddProbe(41, Rect(300, 20, 340, 60)); // another control to press
        };
        ASSERT_TRUE(dialog.Open());
        ASSERT_NE(list, nullptr);
        for (const wchar_t* name : {L"Work", L"Game", L"Music"})
            list->AddString(name, long(name[0]), 0);
    }
    int RowY(int row) const { return kList.top + row * 32 + 16; }
};

TEST_F(NameListTest, RowsInsertFindAndSelect)
{
    // Inserting at 0 shifts Work to row 1. Indexes -2 and 4 are refused with -1.
    EXPECT_EQ(list->InsertString(0, L"a", 0, 5), 3);
    EXPECT_EQ(list->GetItemText(0), L"a");
    EXPECT_EQ(list->GetItemText(1), L"Work");
    EXPECT_EQ(list->InsertString(-2, L"x", 0, 0), -1);
    EXPECT_EQ(list->InsertString(4, L"x", 0, 0), -1);
    // FindString matches case exactly: "game" fails, while "Game" is found at row 2 because "a"
    // now sits at row 0.
    EXPECT_EQ(list->FindString(L"game"), -1);
    EXPECT_EQ(list->FindString(L"Game"), 2);
    EXPECT_EQ(list->GetItemText(9), L"");
    EXPECT_EQ(list->GetItemData(-1), 0);
    EXPECT_EQ(list->SetCurSel(2), 1);
    // Data that no row has returns -1 and leaves the selection at 2. Data 5 selects row 0, the "a"
    // row.
    EXPECT_EQ(list->SetCurData(12345), -1);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->SetCurData(5), 0);
    EXPECT_EQ(list->GetCurData(), 5);
    EXPECT_EQ(list->SetCurSel(7), 0);
    list->SwapItem(0, 3);
    EXPECT_EQ(list->GetItemText(3), L"a");
    EXPECT_EQ(list->DeleteItem(9), 0);
    // Deleting row 0 returns 1 and leaves no selection.
    EXPECT_EQ(list->DeleteItem(0), 1);
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(NameListTest, PressesClicksAndRightClicks)
{
    Click(100, RowY(1));
    // One click gives a button-down note followed by a click note, both for row 1.
    EXPECT_EQ(NotesOf(40), (std::vector<std::vector<LPARAM>>{{MN_LBUTTONDOWN, 1, 0}, {MN_CLICK, 1, 0}}));
    EXPECT_EQ(list->GetCurSel(), 1);
    // Empty space below the rows: the selection goes and the right click says so.
    RightClick(100, RowY(4));
    EXPECT_EQ(NotesOf(40).back(), (std::vector<LPARAM>{MN_RCLICK, kNone, 0}));
    EXPECT_EQ(list->GetCurSel(), -1);
    RightClick(100, RowY(2));
    EXPECT_EQ(NotesOf(40).back(), (std::vector<LPARAM>{MN_RCLICK, 2, 0}));
}

TEST_F(NameListTest, RenameCommitsOnEnterAndOnPressElsewhereAndCancelsOnEscape)
{
    // With editing enabled, ShowEdit still opens only on a selected row.
    list->EnableShowEdit(1);
    list->ShowEdit(); // nothing selected: nothing opens
    EXPECT_EQ(list->GetEditItem(), -1);

    Click(100, RowY(1));
    list->ShowEdit();
    ASSERT_EQ(list->GetEditItem(), 1);
    InPlaceEdit* editor = list->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsOpen());
    // The whole text, the 4 characters of "Game", starts selected. The editor begins right of the
    // icon column.
    EXPECT_EQ(editor->GetEditor().SelEnd() - editor->GetEditor().SelStart(), 4u); // "Game" selected
    EXPECT_EQ(editor->GetRect().left, kList.left + DListBox::kIconColumn);
    // The 13 typed characters replace the selection. Only the first ten, "Racing gam", are kept.
    Type(L"Racing games!"); // replaces the selection; the eleventh character is refused
    EXPECT_EQ(editor->Text(), L"Racing gam");
    Key(VK_RETURN);
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(list->GetItemText(1), L"Racing gam");
    // The last parameter is 1, the edited row.
    EXPECT_EQ(NotesOf(40).back(), (std::vector<LPARAM>{MN_EDITEND, 0, 1}));
    EXPECT_GE(std::count_if(dialog.notes.begin(), dialog.notes.end(),
                            [](const auto& n) { return n[0] == 40 && n[1] == MN_TEXTCHANGED; }),
              1);

    // The same text again: no MN_EDITEND.
    const std::size_t before = NotesOf(40).size();
    list->ShowEdit();
    Key(VK_RETURN);
    EXPECT_EQ(NotesOf(40).size(), before);

    // Escape drops what was typed.
    list->ShowEdit();
    Type(L"Gone");
    Key(VK_ESCAPE);
    EXPECT_EQ(list->GetItemText(1), L"Racing gam");

    // Pressing another control takes the focus away: the rename is accepted.
    list->ShowEdit();
    Type(L"Chess");
    // The probe at (300, 20, 340, 60) takes the focus. The editor closes later, not during the
    // click, so the test pumps until it has closed.
    Click(320, 40);
    ASSERT_TRUE(Until([&] { return !editor->IsOpen(); }));
    EXPECT_EQ(list->GetItemText(1), L"Chess");

    // Pressing another row accepts it as well.
    list->ShowEdit();
    Type(L"Go");
    // Pressing another row commits synchronously and then selects the pressed row.
    Click(100, RowY(0));
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(list->GetItemText(1), L"Go");
    EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_F(NameListTest, RenameTextSurvivesPaintsOfTheCaretAlone)
{
    list->EnableShowEdit(1);
    list->SetCurSel(1);
    list->ShowEdit();
    // Counts pixels in the editor rect whose blue channel is above 0xC0; 0x2040E0 counts, since
    // 0xE0 > 0xC0.
    auto textPixels = [&](const Canvas& b) {
        const Rect er = list->GetEditor()->GetRect();
        int bright = 0;
        for (int x = er.left; x < er.right; ++x)
            for (int y = er.top; y < er.bottom; ++y)
                bright += (Rgb(b, x, y) & 0xFF) > 0xC0;
        return bright;
    };
    const int whole = textPixels(Paint());
    EXPECT_GT(whole, 60); // "Game", selected
    // A caret blink repaints the caret's few pixels only; the text around it stays.
    dialog.Deliver(WM_TIMER, TIMER_CARET);
    PumpMessages();
    EXPECT_GE(textPixels(*dialog.GetPaintManager().GetBackBuffer()), whole - 30);
}

// ---- the event list ----

struct EventListTest : WindowFixture {
    CRecordList* list = nullptr;
    // Four full rows of 41 fit, plus 36 pixels of a fifth. RowY points 20 pixels into a row.
    static constexpr Rect kList{10, 10, 450, 210}; // 200 high: rows of 41

    void SetUp() override
    {
        dialog.onInit = [this](TestDialog& d) {
            list = static_cast<CRecordList*>(InPage(d, L"CRecordList", 70, kList));
        };
        ASSERT_TRUE(dialog.Open(HWND{}, Rect(0, 0, 480, 260)));
        ASSERT_NE(list, nullptr);
        // The last argument is the delay: row 0 starts at 35, row 1 at 120 and row 2 at 7.
        list->AddString(L"A", 2, 4, 35);
        list->AddString(L"A", 3, 4, 120);
        list->AddString(L"B", 1, 5, 7);
    }
    int RowY(int row) const { return kList.top + row * 41 + 20; }
    // 350 pixels into the list falls in the delay column, where a press opens the editor.
    int DelayX() const { return kList.left + 350; }
    void EditDelay(int row, const std::wstring& typed, UINT endKey = VK_RETURN)
    {
        Click(DelayX(), RowY(row));
        ASSERT_NE(list->GetEditor(), nullptr);
        ASSERT_TRUE(list->GetEditor()->IsOpen());
        // Eight backspaces are more than any five-digit delay needs, so the field is empty before
        // typing.
        for (int i = 0; i < 8; ++i)
            Key(VK_BACK);
        Type(typed);
        Key(endKey);
    }
};

TEST_F(EventListTest, DelayEditsStayWithinFiveDigits)
{
    struct Case {
        const wchar_t* typed;
        int delay;
        bool notified;
    } cases[] = {
        {L"", 10, true},        // empty stands for 10
        {L"00015", 15, true},
        {L"1234567", 12345, true}, // five digits at most
        {L"12a3", 123, true},   // letters do not get in
        {L"123", 123, false},   // unchanged: no notification
    };
    for (const auto& c : cases) {
        // Narrows the wide text character by character, which is enough for these ASCII inputs.
        SCOPED_TRACE(std::string(c.typed, c.typed + wcslen(c.typed)));
        EditDelay(0, c.typed);
        EXPECT_EQ(list->GetRecordItems()[0]->delay, c.delay);
        if (c.notified)
            EXPECT_EQ(NotesOf(70).back(), (std::vector<LPARAM>{MN_EDITEND, 0, 0}));
        else
            EXPECT_NE(NotesOf(70).back()[0], LPARAM(MN_EDITEND));
    }
    // Escape leaves the delay alone.
    EditDelay(1, L"999", VK_ESCAPE);
    EXPECT_EQ(list->GetRecordItems()[1]->delay, 120);
    // A press outside the delay column selects without editing.
    Click(kList.left + 50, RowY(2));
    EXPECT_FALSE(list->GetEditor()->IsOpen());
    EXPECT_EQ(list->GetCurSel(), 2);
    list->EnableEdit(0);
    Click(DelayX(), RowY(0));
    EXPECT_FALSE(list->GetEditor()->IsOpen());
}

TEST_F(EventListTest, ColumnsRightClicksAndScrolling)
{
    // This sets the last row's delay and returns true. Once no rows remain, it returns false.
    EXPECT_TRUE(list->UpdateDelayTime(99));
    EXPECT_EQ(list->GetRecordItems()[2]->delay, 99);
    RightClick(kList.left + 50, RowY(1));
    EXPECT_EQ(NotesOf(70).back(), (std::vector<LPARAM>{MN_RCLICK, 1, 0}));
    const std::size_t notes = NotesOf(70).size();
    // y = 194 is below the three rows. The press reports nothing and clears the selection.
    RightClick(kList.left + 50, RowY(4)); // below the rows: nothing to report
    EXPECT_EQ(NotesOf(70).size(), notes);
    EXPECT_EQ(list->GetCurSel(), -1);

    // AddString returns each new row's index. Twenty rows of 41 need 820 pixels, more than the 200
    // shown, so the list has to scroll to keep row 19 visible.
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(list->AddString(L"K", 2, 1, i), i);
    // The newest row is in view after adding.
    EXPECT_LE(list->RowRect(19).bottom, kList.bottom);
    EXPECT_GE(list->RowRect(19).top, kList.top);
    // An open delay edit closes when the wheel moves the rows.
    Click(DelayX(), list->RowRect(18).top + 20);
    ASSERT_TRUE(list->GetEditor()->IsOpen());
    const int pos = list->GetScrollPos();
    dialog.Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), At(kList.left + 50, kList.top + 50));
    // A +120 wheel turn moves the position back by kWheelSteps times kScrollStep, and the move
    // closes the editor.
    EXPECT_EQ(list->GetScrollPos(), pos - CRowList::kWheelSteps * CRowList::kScrollStep);
    EXPECT_FALSE(list->GetEditor()->IsOpen());
    list->DeleteAllItems();
    EXPECT_FALSE(list->UpdateDelayTime(1));
    // Removing every row returns the scroll position to 0.
    EXPECT_EQ(list->GetScrollPos(), 0);
}

} // namespace
