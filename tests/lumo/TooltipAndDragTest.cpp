/*
 * Tests tooltip timing, drawing and placement, dragging a control's picture onto its window, and
 * dropping files, all against dialogs fed synchronous window messages through Deliver. Where
 * timing matters, SetMessageClock swaps in a lambda over a local `now`, so waits advance only when
 * the test moves `now` and calls PumpMessages. DropDialog catches STM_SETIMAGE carrying a bitmap,
 * reads the Canvas from lParam and keeps its size and centre pixel, so a drop is checked by
 * colour. The fixture empties the queue after each test.
 */
#include "TestDialog.h"

#include "core/DroppedFiles.h"
#include "lumo/MessageLoop.h"
#include "lumo/TooltipWindow.h"

#include <SDL.h>
#include <chrono>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Lumo;
using namespace LumoTest;

namespace {

struct TooltipAndDragTest : ::testing::Test {
    void TearDown() override
    {
        Message m;
        // The loop body stays empty because only the removal matters: posts left by one test must
        // not reach the windows of the next.
        while (PeekMessageW(m)) {
        }
    }
};

// Counts the pixels of a picture that are darker than mid-grey (text).
int DarkPixels(const Canvas& c)
{
    int dark = 0;
    // Only the lowest byte of each pixel is compared, so a grey like 0xFF767676 (0x76 is 118)
    // counts as dark and white 0xFFFFFFFF does not; border pixels are counted along with the text.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if ((c.GetPixel(x, y) & 0xFF) < 0x80)
                ++dark;
    return dark;
}

// A control that can be dragged and offers a plain red picture.
class DraggableProbe : public ProbeControl {
public:
    DraggableProbe(MObject* parent, UINT id, Rect rect, bool withPicture, std::vector<std::string>* log)
        : ProbeControl(parent, id, rect, log)
    {
        SetDragDrop(1);
        // Without a picture m_picture stays null and GetControlDropBitmap returns nullptr, which
        // is the "control offers no picture" case in DragsThatEndEarlyDropNothing.
        if (withPicture) {
            // The 12x8 size and the 0xFFE01010 fill are what
            // DraggingAControlDropsItsPictureOnTheWindow reads back as the dropped width and
            // centre colour.
            m_picture = Canvas::Create(12, 8);
            MRender::DrawColor(*m_picture, m_picture->Bounds(), 0xFFE01010);
        }
    }
    Canvas* GetControlDropBitmap() override { return m_picture.get(); }

private:
    std::unique_ptr<Canvas> m_picture;
};

// A dialog that keeps a copy of every picture it receives.
struct DropDialog : TestDialog {
    std::vector<std::uint32_t> droppedCentres;
    std::vector<Size> droppedSizes;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A zero lParam carries no picture, so it is skipped rather than dereferenced.
        if (message == STM_SETIMAGE && wParam == IMAGE_BITMAP && lParam) {
            const auto* picture = reinterpret_cast<const Canvas*>(lParam);
            droppedSizes.push_back(Size{picture->Width(), picture->Height()});
            // For the 12x8 drag picture the centre read is pixel (6, 4).
            droppedCentres.push_back(picture->GetPixel(picture->Width() / 2, picture->Height() / 2));
        }
        // Forwarding keeps the base recording of watched messages and the onMessage hook working
        // for drop dialogs.
        return TestDialog::OnWindowMessage(message, wParam, lParam);
    }
};

} // namespace

TEST_F(TooltipAndDragTest, TipWaitsForTheRestingPointerAndGoesWithAPress)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto* c = d.AddProbe(20, Rect(10, 10, 60, 60));
    c->SetTooltip(L"Lighting effects");
    auto& pm = d.GetPaintManager();

    auto now = std::chrono::steady_clock::now();
    // The lambda captures `now` by reference, so each later `now +=` moves the clock the tooltip
    // timers read.
    SetMessageClock([&] { return now; });
    d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
    EXPECT_EQ(pm.GetTooltipOwner(), c);
    const TooltipWindow* tip = pm.GetTooltipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsWaiting());
    now += std::chrono::milliseconds(300);
    PumpMessages();
    // A move inside the same control restarts the wait, so the tip needs a full kInitialDelayMs
    // after this move: one millisecond short it is still hidden, at the full delay it shows.
    d.Deliver(WM_MOUSEMOVE, 0, At(22, 20)); // the pointer has not come to rest yet
    now += std::chrono::milliseconds(TooltipWindow::kInitialDelayMs - 1);
    PumpMessages();
    EXPECT_FALSE(tip->IsShown());
    now += std::chrono::milliseconds(1);
    PumpMessages();
    // The clock goes back to the real one before the ASSERT below, so a failing ASSERT cannot
    // leave a clock that reads this test's local `now`.
    SetMessageClock(nullptr);
    ASSERT_TRUE(tip->IsShown());
    const Canvas* picture = tip->GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPixel(0, 0), 0xFF767676u);                               // border
    EXPECT_EQ(picture->GetPixel(2, picture->Height() / 2 - 5), 0xFFFFFFFFu); // margin
    EXPECT_GT(DarkPixels(*picture), 20);                                           // the words
    EXPECT_EQ(tip->GetScreenRect().Width(), picture->Width());

    d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    EXPECT_FALSE(tip->IsShown());
    d.Deliver(WM_LBUTTONUP, 0, At(20, 20));
    // Still the owner: the tip does not come back until another control offers one.
    d.Deliver(WM_MOUSEMOVE, 0, At(21, 21));
    // Delivering the show timer directly proves the press, not a pending wait, is what keeps the
    // tip hidden.
    d.Deliver(WM_TIMER, TIMER_TOOLTIP_SHOW);
    EXPECT_FALSE(tip->IsShown());

    d.Deliver(WM_MOUSEMOVE, 0, At(200, 200)); // off the control
    EXPECT_EQ(pm.GetTooltipOwner(), nullptr);
    EXPECT_TRUE(tip->GetText().empty());
}

TEST_F(TooltipAndDragTest, TipOnScreenFollowsNewTextAndPopsAfterAWhile)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    d.SetTooltip(L"One", Rect(0, 0, 10, 10));
    // The show timer is delivered by hand, so the tip appears without waiting on any clock.
    d.Deliver(WM_TIMER, TIMER_TOOLTIP_SHOW);
    const TooltipWindow* tip = pm.GetTooltipWindow();
    ASSERT_TRUE(tip && tip->IsShown());
    const int narrow = tip->GetPicture()->Width();

    d.SetTooltip(L"A much longer tip replaces the first one", Rect(0, 0, 10, 10));
    EXPECT_TRUE(tip->IsShown()); // replaced in place, no second wait
    EXPECT_GT(tip->GetPicture()->Width(), narrow);

    d.Deliver(WM_TIMER, TIMER_TOOLTIP_HIDE);
    EXPECT_FALSE(tip->IsShown());
    d.SetTooltip(L"", Rect());
    EXPECT_EQ(pm.GetTooltipCtrlID(), 0u);
}

TEST_F(TooltipAndDragTest, LongTipsWrapWithinTheMaximumWidth)
{
    auto one = TooltipWindow::Render(L"Short");
    auto many = TooltipWindow::Render(std::wstring(40, L'x') + L" " + std::wstring(40, L'y') + L" " +
                                      std::wstring(40, L'z'));
    ASSERT_TRUE(one && many);
    EXPECT_LE(many->Width(), TooltipWindow::kMaxWidth);
    // Three 40-character words cannot fit in kMaxWidth on one line; the height must reach at least
    // twice a one-line picture, less 8 pixels of tolerance.
    EXPECT_GE(many->Height(), 2 * one->Height() - 8);
}

TEST_F(TooltipAndDragTest, TipsStayOnTheWorkArea)
{
    const Rect work(0, 0, 800, 600);
    const Size tip{120, 24};
    struct Case {
        Point cursor;
        Rect expected;
    } cases[] = {
        {Point(100, 100), Rect(100, 120, 220, 144)}, // below the pointer
        {Point(750, 100), Rect(680, 120, 800, 144)}, // pulled in from the right edge
        {Point(100, 590), Rect(100, 564, 220, 588)}, // no room below: above
        {Point(-50, -50), Rect(0, 0, 120, 24)},      // pointer off the area
    };
    // Traced with a 120x24 tip on an 800x600 area: at (100,100) it sits 20 below, top 120; at x
    // 750 the right edge 870 passes 800, so it shifts to 680..800; at y 590 below would end at
    // 634, past 600, so it goes above to 564..588; a pointer at (-50,-50) clamps to the origin.
    for (const auto& c : cases) {
        const Rect r = TooltipWindow::Place(tip, c.cursor, work);
        EXPECT_EQ(r, c.expected) << c.cursor.x << "," << c.cursor.y;
    }
}

TEST_F(TooltipAndDragTest, DraggingAControlDropsItsPictureOnTheWindow)
{
    std::vector<std::string> log;
    DropDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    pm.AddControl(std::make_unique<DraggableProbe>(&d, 30, Rect(10, 10, 60, 60), true, &log), 1);

    d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
    d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    // A move of (2,1) from the press point does not start a drag; (20,10) in the next step does.
    d.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(22, 21)); // a jitter is not a drag
    EXPECT_FALSE(pm.IsDragging());
    d.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(40, 30));
    EXPECT_TRUE(pm.IsDragging());
    log.clear();
    // Once dragging, moves do not reach the control, which is why the log stays empty.
    d.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(300, 200)); // the drag has the pointer now
    EXPECT_TRUE(log.empty());
    d.Deliver(WM_LBUTTONUP, 0, At(300, 200));
    EXPECT_FALSE(pm.IsDragging());
    EXPECT_FALSE(pm.IsPressed());
    // The release still reaches the control as "30:up" and the drop delivers the red 12-pixel-wide
    // picture to the dialog.
    EXPECT_EQ(log, (std::vector<std::string>{"30:up"}));
    ASSERT_EQ(d.droppedCentres.size(), 1u);
    EXPECT_EQ(d.droppedCentres[0], 0xFFE01010u);
    EXPECT_EQ(d.droppedSizes[0].cx, 12);
}

TEST_F(TooltipAndDragTest, DragsThatEndEarlyDropNothing)
{
    struct Case {
        const char* how;
        bool withPicture;
        std::function<void(DropDialog&)> interrupt;
    } cases[] = {
        {"escape", true, [](DropDialog& d) { d.Deliver(WM_KEYDOWN, VK_ESCAPE, 1); }},
        {"window deactivated", true, [](DropDialog& d) { d.Deliver(WM_NCACTIVATE, 0); }},
        {"control offers no picture", false, [](DropDialog&) {}},
    };
    for (const auto& c : cases) {
        DropDialog d;
        ASSERT_TRUE(d.Open());
        auto& pm = d.GetPaintManager();
        // No log is passed; each case builds a fresh dialog so drops from one case cannot count in
        // another.
        pm.AddControl(std::make_unique<DraggableProbe>(&d, 30, Rect(10, 10, 60, 60), c.withPicture, nullptr), 1);
        d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
        d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
        d.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(50, 50));
        c.interrupt(d);
        // With no picture the drag never starts, so IsDragging is false even though the interrupt
        // does nothing.
        EXPECT_FALSE(pm.IsDragging()) << c.how;
        d.Deliver(WM_LBUTTONUP, 0, At(50, 50));
        EXPECT_TRUE(d.droppedCentres.empty()) << c.how;
    }
}

TEST_F(TooltipAndDragTest, DroppedPictureFilesReachTheWindowOthersDoNot)
{
    testenv::TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string png = dir / "blue.png";
    const std::string text = dir / "notes.txt";
    auto blue = Canvas::Create(6, 6);
    MRender::DrawColor(*blue, blue->Bounds(), 0xFF1020E0);
    ASSERT_TRUE(MRender::SaveBitmapToFile(*blue, std::wstring(png.begin(), png.end())));
    FILE* f = fopen(text.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("not a picture", f);
    fclose(f);

    DropDialog d;
    // Only WM_LBUTTONUP is recorded, to count the button-up that accompanies a dropped picture.
    d.watched = {WM_LBUTTONUP};
    ASSERT_TRUE(d.Open());
    // The text file is pushed first, so only a file that loads as a picture gets through, whatever
    // its position.
    DroppedFiles::Push(d.GetSafeHwnd(), std::wstring(text.begin(), text.end()));
    DroppedFiles::Push(d.GetSafeHwnd(), std::wstring(png.begin(), png.end()));
    d.Deliver(WM_DROPFILES);
    ASSERT_EQ(d.droppedCentres.size(), 1u);
    EXPECT_EQ(d.droppedCentres[0], 0xFF1020E0u);
    EXPECT_EQ(d.seen.size(), 1u); // the button-up that comes with the picture
    // The pushed list is used up by the first WM_DROPFILES, so a second one delivers nothing.
    d.Deliver(WM_DROPFILES);      // taken once
    EXPECT_EQ(d.droppedCentres.size(), 1u);
}
