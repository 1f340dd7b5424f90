// The keyboard picture in a window: key hit-testing at rectangle edges and where keys
// overlap, clicks and right clicks, frame selection, per-key colour painting, the effect
// preview's frames and the key tip.
#include "TestDialog.h"

#include "lumo/CKeyboardTips.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Lumo;
using namespace LumoTest;

namespace {

constexpr UINT kId = 60;
constexpr LPARAM kNone = LPARAM(UINT(-1));
// The control spans the picture exactly, so picture coordinates are control coordinates.
constexpr Rect kControl(20, 20, 380, 220);
constexpr int kW = 360, kH = 200;

std::uint32_t Rgb(const Canvas& c, int x, int y) { return c.GetPixel(x, y) & 0xFFFFFF; }

struct KeyboardTest : ::testing::Test {
    TempSkins skins;
    TestDialog dialog;
    KeyboardCtrl* kb = nullptr;

    void SetUp() override
    {
        skins.Png("keyboard/pic.png", kW, kH, [](cairo_t* cr) { Fill(cr, 0, 0, kW, kH, 0xFF101010); });
        dialog.onInit = [this](TestDialog& d) {
            kb = static_cast<KeyboardCtrl*>(d.CreateControl(L"KeyboardCtrl", kId, kControl, nullptr, 1, 0));
            kb->SetKeyboardImage(L"keyboard/pic.png");
            kb->SetWidthAndHeight(kW, kH);
            // A and B overlap from x 40 to 50; C stands alone below them.
            kb->AddKeyItem(L"A", L"Key A", 0x04, Rect(10, 10, 50, 50), L"");
            kb->AddKeyItem(L"B", L"Key B", 0x05, Rect(40, 10, 80, 50), L"");
            kb->AddKeyItem(L"C", L"Key C", 0x06, Rect(10, 100, 50, 140), L"");
        };
        ASSERT_TRUE(dialog.Open());
        ASSERT_NE(kb, nullptr);
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        PumpMessages();
    }
    // Picture point -> window point.
    static LPARAM P(int x, int y) { return At(kControl.left + x, kControl.top + y); }
    void Click(int x, int y)
    {
        dialog.Deliver(WM_MOUSEMOVE, 0, P(x, y));
        dialog.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, P(x, y));
        dialog.Deliver(WM_LBUTTONUP, 0, P(x, y));
    }
    void Drag(bool right, int x0, int y0, int x1, int y1, bool release = true)
    {
        const WPARAM held = right ? MK_RBUTTON : MK_LBUTTON;
        dialog.Deliver(WM_MOUSEMOVE, 0, P(x0, y0));
        dialog.Deliver(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, held, P(x0, y0));
        dialog.Deliver(WM_MOUSEMOVE, held, P(x1, y1));
        if (release)
            dialog.Deliver(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, P(x1, y1));
    }
    std::vector<LPARAM> LastNote()
    {
        return dialog.notes.empty() ? std::vector<LPARAM>{} : dialog.notes.back();
    }
    std::vector<int> Checked()
    {
        std::vector<int> out;
        for (KEY_INFO* k : kb->GetKeyItems())
            out.push_back(k->checked);
        return out;
    }
    const Canvas& Paint()
    {
        dialog.Invalidate();
        PumpMessages();
        return *dialog.GetPaintManager().GetBackBuffer();
    }
};

TEST_F(KeyboardTest, KeysKeepTheirOrderAndUnknownValuesChangeNothing)
{
    const auto keys = kb->GetKeyItems();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0]->index, 0);
    EXPECT_EQ(keys[2]->keyValue, 0x06u);
    EXPECT_EQ(keys[1]->color, KeyboardCtrl::kInitialKeyColor);
    EXPECT_EQ(kb->AddKeyItem(L"D", L"Key D", 0x07, Rect(100, 100, 140, 140), L""), 3);
    kb->SetKeyColor(0x99, 0x123456);
    EXPECT_EQ(kb->GetKeyColor(0x99), 0u);
    EXPECT_EQ(kb->GetKeyColor(0x07), KeyboardCtrl::kInitialKeyColor);
    EXPECT_TRUE(kb->IsEnabled()); // created disabled, the factory enables it
}

TEST_F(KeyboardTest, ClicksHitKeysAtTheirEdgesAndTheFirstOfOverlappingKeys)
{
    struct Case {
        int x, y;
        LPARAM index;
        LPARAM value;
    } cases[] = {
        {10, 10, 0, 0x04},       // top-left corner belongs to the key
        {9, 30, kNone, 0},       // one pixel left of it does not
        {39, 49, 0, 0x04},       // bottom row belongs to it
        {39, 50, kNone, 0},      // the bottom edge is outside
        {45, 30, 0, 0x04},       // A and B overlap: A comes first
        {50, 30, 1, 0x05},       // past A's right edge: B
        {79, 30, 1, 0x05},
        {80, 30, kNone, 0},
        {30, 120, 2, 0x06},
        {200, 180, kNone, 0},    // inside the control, on no key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Click(c.x, c.y);
        EXPECT_EQ(LastNote(), (std::vector<LPARAM>{kId, MN_CLICK, c.index, c.value}));
        EXPECT_EQ(kb->GetCurrentKeyValue(), DWORD(c.value));
    }
    // A right click reports the key under the mouse and selects it.
    dialog.Deliver(WM_MOUSEMOVE, 0, P(30, 120));
    dialog.Deliver(WM_RBUTTONDOWN, MK_RBUTTON, P(30, 120));
    dialog.Deliver(WM_RBUTTONUP, 0, P(30, 120));
    EXPECT_EQ(LastNote(), (std::vector<LPARAM>{kId, MN_RCLICK, 2, 0x06}));
    EXPECT_EQ(kb->GetSelectItem(), 2);
}

TEST_F(KeyboardTest, FrameSelectionChecksTheKeysItTouches)
{
    kb->EnableFrameSelect(1);
    kb->SetKeyboardCtrlMode(KeyboardCtrl::kChoose);
    // From above A down into B's lower half: A and B, not C.
    Drag(false, 5, 5, 60, 40, false);
    EXPECT_EQ(Checked(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(kb->GetFrameRect(), Rect(25, 25, 80, 60));
    // The frame is drawn as a dotted green line in this mode.
    const Canvas& b = Paint();
    bool green = false;
    for (int x = 26; x < 79; ++x)
        green |= Rgb(b, x, 26) == 0x4CFF29;
    EXPECT_TRUE(green);
    dialog.Deliver(WM_LBUTTONUP, 0, P(60, 40));
    EXPECT_TRUE(kb->GetFrameRect().IsRectEmpty());
    EXPECT_EQ(kb->GetCheckItemCount(), 2);

    // Small moves are ignored; a frame lower than 6 pixels unchecks everything.
    Drag(false, 5, 5, 20, 15);
    EXPECT_EQ(kb->GetCheckItemCount(), 2);
    Drag(false, 5, 30, 35, 33);
    EXPECT_EQ(kb->GetCheckItemCount(), 0);

    // A right-button frame ends with MN_FRAMESELECT instead of a right click.
    Drag(true, 5, 90, 60, 150);
    EXPECT_EQ(Checked(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(LastNote(), (std::vector<LPARAM>{kId, MN_FRAMESELECT, 0, 0}));

    // Without frame selection a drag is only a click.
    kb->EnableFrameSelect(0);
    kb->ResetAllItemCheck();
    Drag(false, 5, 5, 60, 40);
    EXPECT_EQ(kb->GetCheckItemCount(), 0);
}

TEST_F(KeyboardTest, PaintingTogglesTheCustomColourAndOutlinesShowEachKeysColour)
{
    kb->SetKeyboardCtrlMode(KeyboardCtrl::kPaint);
    kb->SetCustomColor(RGB(255, 0, 0));
    kb->SetKeyColor(0x06, RGB(0, 200, 0));
    Click(30, 30);
    EXPECT_EQ(kb->GetKeyColor(0x04), RGB(255, 0, 0));
    const Canvas& painted = Paint();
    EXPECT_EQ(Rgb(painted, kControl.left + 10, kControl.top + 30), 0xFF0000u); // A's left edge: red
    EXPECT_EQ(Rgb(painted, kControl.left + 10, kControl.top + 120), 0x00C800u); // C's: green
    EXPECT_EQ(Rgb(painted, kControl.left + 30, kControl.top + 30), 0x101010u);  // inside: the picture
    Click(30, 30);
    EXPECT_EQ(kb->GetKeyColor(0x04), 0u);
    // Colours are drawn opaque, black included.
    EXPECT_EQ(Rgb(Paint(), kControl.left + 10, kControl.top + 30), 0x000000u);

    kb->ResetAllItemCheck();
    kb->SetKeyCheck(0x05, 1);
    kb->SetSelectItem(2);
    kb->SetAllSelectColor(RGB(1, 2, 3));
    EXPECT_EQ(kb->GetKeyColor(0x04), 0u);
    EXPECT_EQ(kb->GetKeyColor(0x05), RGB(1, 2, 3));
    EXPECT_EQ(kb->GetKeyColor(0x06), RGB(1, 2, 3));
    kb->SetLightModeColor(1, RGB(9, 9, 9));
    EXPECT_EQ(kb->GetKeyColor(0x04), 0x00FFFFFFu);
}

TEST_F(KeyboardTest, PreviewStepsThroughItsFramesAtTheChosenSpeed)
{
    kb->SetKeyboardCtrlMode(KeyboardCtrl::kPreview);
    // Three frames for three keys: key i is bright only in frame i.
    const BYTE frames[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 7, 7};
    kb->SetLightModeData(frames, int(sizeof frames)); // 11 bytes: 3 whole frames
    EXPECT_EQ(kb->GetFrameCount(), 3);
    kb->SetLightSpeed(2); // every third tick
    std::vector<int> seen;
    for (int tick = 0; tick < 9; ++tick) {
        kb->OnControlTimer();
        seen.push_back(kb->GetCurrentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0}));
    EXPECT_EQ(kb->GetKeyBrightness(0), 255);
    EXPECT_EQ(kb->GetKeyBrightness(1), 0);
    // The outline takes the brightness as its alpha: A is bright, B is not drawn.
    const Canvas& b = Paint();
    EXPECT_EQ(Rgb(b, kControl.left + 10, kControl.top + 30), 0x00FFFFu);
    EXPECT_EQ(Rgb(b, kControl.left + 79, kControl.top + 30), 0x101010u);

    kb->SetLightSpeed(7);
    kb->OnControlTimer();
    EXPECT_EQ(kb->GetCurrentFrame(), 1); // the fastest speed: every tick

    // Keys added after the table was given are shown at full strength, never read past it.
    kb->AddKeyItem(L"E", L"Key E", 0x08, Rect(200, 100, 240, 140), L"");
    EXPECT_EQ(kb->GetKeyBrightness(3), 255);
    EXPECT_EQ(kb->GetKeyBrightness(1), 255); // frame 1 of the table, read with its own stride
    for (int tick = 0; tick < 5; ++tick)
        kb->OnControlTimer();
    Paint();

    // Colour frames: each key outlined in its colour of the current frame.
    kb->ClearItem();
    kb->AddKeyItem(L"A", L"Key A", 0x04, Rect(10, 10, 50, 50), L"");
    kb->AddKeyItem(L"C", L"Key C", 0x06, Rect(10, 100, 50, 140), L"");
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0), RGB(255, 255, 0)};
    kb->SetLightModeColors(colours, 4);
    EXPECT_EQ(kb->GetFrameCount(), 2);
    const Canvas& frame0 = Paint();
    EXPECT_EQ(Rgb(frame0, kControl.left + 10, kControl.top + 30), 0xFF0000u);
    EXPECT_EQ(Rgb(frame0, kControl.left + 10, kControl.top + 120), 0x0000FFu);
    kb->OnControlTimer();
    const Canvas& frame1 = Paint();
    EXPECT_EQ(Rgb(frame1, kControl.left + 10, kControl.top + 30), 0x008000u);
    EXPECT_EQ(Rgb(frame1, kControl.left + 10, kControl.top + 120), 0xFFFF00u);
    EXPECT_EQ(kb->GetKeyBrightness(0), 128);

    kb->SetLightModeData(nullptr, 0);
    EXPECT_EQ(kb->GetFrameCount(), 0);
    EXPECT_EQ(kb->OnControlTimer(), 0);
    kb->ClearItem();
    kb->SetLightModeData(frames, int(sizeof frames)); // no keys: no frames, no division by zero
    EXPECT_EQ(kb->GetFrameCount(), 0);
}

// The window's tick sleeps unless some control animates: a still picture must not keep it
// awake (a one-frame preview used to repaint the whole picture on every tick).
TEST_F(KeyboardTest, OnlyAMovingPreviewKeepsTheTickAwake)
{
    const COLORREF one[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    const COLORREF two[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 0, 0, 0};
    struct Case {
        int mode;
        const COLORREF* colours;
        int count;
        int animating;
    };
    const Case cases[] = {
        {KeyboardCtrl::kPreview, one, 3, 0},
        {KeyboardCtrl::kPreview, two, 6, 1},
        {KeyboardCtrl::kPreview, nullptr, 0, 0},
        {KeyboardCtrl::kPaint, two, 6, 0},
        {KeyboardCtrl::kChoose, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        kb->SetKeyboardCtrlMode(c.mode);
        kb->SetLightModeColors(c.colours, c.count);
        EXPECT_EQ(kb->OnControlTimer(), c.animating) << "mode " << c.mode << ", " << c.count << " colours";
    }
}

// A new preview frame repaints the keys whose outline changed and only their box, and leaves
// the face a full rebuild would draw: the neighbours whose outlines reach into the box
// (A and B overlap) stay outlined, and every outline matches a stroked rounded rectangle.
TEST_F(KeyboardTest, PreviewFrameRepaintsOnlyTheKeysThatChanged)
{
    kb->SetKeyboardCtrlMode(KeyboardCtrl::kPreview);
    kb->SetLightSpeed(7);
    // A and B keep their colours from frame 0 to frame 1; C turns from blue to yellow, then A
    // from red to magenta.
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),   //
                                RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0), //
                                RGB(255, 0, 255), RGB(0, 255, 0), RGB(255, 255, 0)};
    kb->SetLightModeColors(colours, 9);
    Paint();
    PaintManager& pm = dialog.GetPaintManager();

    kb->OnControlTimer(); // frame 1: only C changed
    Rect c(10, 100, 50, 140);
    c.OffsetRect(kControl.left, kControl.top);
    c.InflateRect(2, 2);
    EXPECT_EQ(pm.OnPaint(), c);
    kb->OnControlTimer(); // frame 2: only A, whose box reaches into B
    Rect a(10, 10, 50, 50);
    a.OffsetRect(kControl.left, kControl.top);
    a.InflateRect(2, 2);
    EXPECT_EQ(pm.OnPaint(), a);

    const Canvas& partial = *pm.GetBackBuffer();
    EXPECT_EQ(Rgb(partial, kControl.left + 10, kControl.top + 30), 0xFF00FFu);  // A's left edge
    EXPECT_EQ(Rgb(partial, kControl.left + 40, kControl.top + 30), 0x00FF00u);  // B's edge inside A's box
    EXPECT_EQ(Rgb(partial, kControl.left + 10, kControl.top + 120), 0xFFFF00u); // C
    EXPECT_EQ(Rgb(partial, kControl.left + 30, kControl.top + 30), 0x101010u);  // the picture

    // The same frame stroked from scratch on the picture's colour.
    auto reference = Canvas::Create(kW, kH);
    ASSERT_NE(reference, nullptr);
    MRender::DrawColor(*reference, Rect(0, 0, kW, kH), 0xFF101010);
    const COLORREF frame2[] = {RGB(255, 0, 255), RGB(0, 255, 0), RGB(255, 255, 0)};
    const Rect keys[] = {Rect(10, 10, 50, 50), Rect(40, 10, 80, 50), Rect(10, 100, 50, 140)};
    for (int i = 0; i < 3; ++i)
        MRender::DrawRoundRectangle(*reference, keys[i], KeyboardCtrl::kOutlineRadius, 0, ArgbFromColorRef(frame2[i]),
                                    KeyboardCtrl::kOutlineWidth);
    // Rebuilt whole, the face is the same to the pixel.
    std::vector<std::uint32_t> repainted;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            repainted.push_back(Rgb(partial, kControl.left + x, kControl.top + y));
    kb->UpdateControl(1);
    const Canvas& rebuilt = Paint();
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            changed += Rgb(rebuilt, kControl.left + x, kControl.top + y) != repainted[std::size_t(y * kW + x)];
    EXPECT_EQ(changed, 0);

    // Anti-aliased edge pixels may round one step apart; nothing else may differ.
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t got = Rgb(partial, kControl.left + x, kControl.top + y);
            const std::uint32_t want = reference->GetPixel(x, y) & 0xFFFFFF;
            for (int shift = 0; shift < 24; shift += 8)
                differing += std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 1;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(KeyboardTest, TipStandsAboveTheHoveredKey)
{
    kb->SetTitle(L"Keystead K2 Pro");
    kb->EnableKBTips(true);
    dialog.Deliver(WM_MOUSEMOVE, 0, P(60, 30)); // B becomes hovered
    EXPECT_EQ(kb->GetHoverItem(), 1);
    EXPECT_EQ(kb->GetTipWindow(), nullptr);
    dialog.Deliver(WM_MOUSEMOVE, 0, P(61, 31)); // still on B: its tip shows
    CKeyboardTips* tip = kb->GetTipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetLine(0), L"Key B");
    EXPECT_EQ(tip->GetLine(1), L"Keystead K2 Pro");
    const Point anchor = dialog.ClientToScreen(Point(kControl.left + 60, kControl.top + 10));
    EXPECT_EQ(tip->GetWindowRect(), Rect(anchor.x - 95, anchor.y - 100, anchor.x + 95, anchor.y));

    kb->SetTipKey(0x05, L"Macro", L"Copy");
    dialog.Deliver(WM_MOUSEMOVE, 0, P(62, 31));
    EXPECT_EQ(tip->GetLine(1), L"Macro");
    EXPECT_EQ(tip->GetLine(2), L"Copy");
    dialog.Deliver(WM_MOUSEMOVE, 0, P(200, 180)); // off every key
    EXPECT_FALSE(tip->IsWindowVisible());
    EXPECT_EQ(kb->GetHoverItem(), -1);
}

} // namespace
