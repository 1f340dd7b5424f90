// Slider geometry, pointer and wheel; the colour wheel's radius and angle; wheel
// notches over nested panels; values at the ends of int.
#include "ControlsTest.h"

#include "lumo/KeyboardCtrl.h"
#include "lumo/MSlider.h"
#include "lumo/MSpinButton.h"
#include "lumo/Palettes.h"

#include <climits>
#include <cmath>

using namespace Lumo;
using namespace LumoTest;

namespace {
using ValueTest = ControlsTest;
} // namespace

TEST_F(ValueTest, SliderThumbAndValuesFollowTheTrack)
{
    // 236 wide with the default 36-pixel thumb: 200 pixels of travel.
    auto* s = Make<MSlider>(L"MSlider", 9, Rect(20, 20, 256, 56));
    EXPECT_EQ(s->GetThumbSize(), (Size{36, 36}));
    struct Case {
        int set, progress, thumbLeft;
    } cases[] = {{5, 5, 120}, {15, 10, 220}, {-1, 10, 220}, {0, 0, 20}};
    for (const auto& c : cases) {
        s->SetProgress(c.set);
        EXPECT_EQ(s->GetProgress(), c.progress) << "SetProgress(" << c.set << ")";
        EXPECT_EQ(s->GetThumbRect(), Rect(c.thumbLeft, 20, c.thumbLeft + 36, 56));
    }
    EXPECT_TRUE(d.notes.empty()) << "SetProgress sends nothing";

    // Pointer: min + (x - left) * (max - min + 1) / (W - T).
    Click(Point(20 + 100, 30));
    EXPECT_EQ(s->GetProgress(), 5);
    EXPECT_EQ(Notes(MN_POSCHANGED), (std::vector<std::vector<LPARAM>>{{9, 5, 0}}));
    EXPECT_EQ(Notes(MN_CLICK).size(), 1u);
    // Dragging the thumb follows the pointer, clamped to the range.
    const Point thumb = s->GetThumbRect().CenterPoint();
    Move(thumb);
    Down(thumb);
    Move(Point(500, 30));
    EXPECT_EQ(s->GetProgress(), 10);
    Move(Point(0, 30));
    EXPECT_EQ(s->GetProgress(), 0);
    Up(Point(0, 30));
    EXPECT_EQ(Notes(MN_POSCHANGED).back(), (std::vector<LPARAM>{9, 0, 0}));
}

TEST_F(ValueTest, SliderWheelStepsWithinTheRange)
{
    auto* s = Make<MSlider>(L"MSlider", 9, Rect(20, 20, 256, 56));
    s->SetMinProgress(1);
    s->SetMaxProgress(4);
    s->SetProgress(1);
    Wheel(Point(50, 30), -1); // towards the user at the minimum: nothing
    EXPECT_EQ(s->GetProgress(), 1);
    EXPECT_TRUE(Notes(MN_CLICK).empty());
    Wheel(Point(50, 30), 2);
    EXPECT_EQ(s->GetProgress(), 3);
    Wheel(Point(50, 30), -1);
    EXPECT_EQ(s->GetProgress(), 2);
    EXPECT_EQ(Notes(MN_CLICK).size(), 3u);
    EXPECT_TRUE(Notes(MN_POSCHANGED).empty());
}

// Steps, typed digits, ranges and key rectangles at the ends of int stop there: nothing wraps
// to the other end, and nothing throws out of a key handler.
TEST_F(ValueTest, ValuesAtTheEndsOfIntStopThere)
{
    auto* spin = Make<CSpinButton>(L"CSpinButton", 9, Rect(20, 20, 140, 50));
    spin->SetRange(INT_MIN, INT_MAX);
    spin->SetLimitLength(12);
    d.GetPaintManager().SetFocusControl(spin);
    struct Case {
        int start;
        UINT key;
        int value;
    } cases[] = {{INT_MAX, VK_UP, INT_MAX}, {INT_MIN, VK_DOWN, INT_MIN}, {214748364, '9', INT_MAX},
                 {-214748364, '9', INT_MIN}, {999999999, '9', INT_MAX}, {12, '3', 123}};
    for (const auto& c : cases) {
        spin->SetCurValue(c.start);
        d.Deliver(WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(spin->GetCurValue(), c.value) << c.start << " and key " << c.key;
    }
    spin->SetCurValue(INT_MAX);
    Wheel(Point(40, 30), 1);
    EXPECT_EQ(spin->GetCurValue(), INT_MAX);

    // 236 wide with the default 36-pixel thumb: 200 pixels of travel over the whole of int.
    auto* slider = Make<MSlider>(L"MSlider", 10, Rect(20, 100, 256, 136));
    slider->SetMinProgress(INT_MIN);
    slider->SetMaxProgress(INT_MAX);
    Click(Point(20 + 200, 110));
    EXPECT_EQ(slider->GetProgress(), INT_MAX);
    EXPECT_EQ(slider->GetThumbRect().left, 20 + 200);
    Wheel(Point(50, 110), 1);
    EXPECT_EQ(slider->GetProgress(), INT_MAX);
    Click(Point(20, 110));
    EXPECT_EQ(slider->GetProgress(), INT_MIN);
    EXPECT_EQ(slider->GetThumbRect().left, 20);

    auto* level = Make<MLevelCtrl>(L"MLevelCtrl", 11, Rect(20, 160, 220, 180));
    level->SetRangeValue(INT_MIN, INT_MAX);
    EXPECT_EQ(level->GetCellCount(), 200 / 6) << "cells of a pixel and their gaps at most";
    Click(Point(20, 170));
    EXPECT_EQ(level->GetLevelValue(), INT_MIN);

    // Key rectangles from a layout file at the ends of int: held far out, in order.
    auto* keyboard = Make<KeyboardCtrl>(L"KeyboardCtrl", 12, Rect(300, 20, 600, 300));
    keyboard->AddKeyItem(L"far", L"far", 1, Rect(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX), L"");
    keyboard->AddKeyItem(L"near", L"near", 2, Rect(INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10), L"");
    keyboard->SetWidthAndHeight(INT_MAX, INT_MAX);
    for (const KEY_INFO* key : keyboard->GetKeyItems()) {
        EXPECT_LE(key->rect.left, key->rect.right);
        EXPECT_LE(std::abs(key->rect.left), KeyboardCtrl::kFarthestKey);
    }
    Click(Point(400, 100));
    d.Invalidate();
    PumpMessages();
}

TEST_F(ValueTest, ColourWheelTakesPointsWithinItsRadiusByAngle)
{
    // Without a picture the wheel's colours are computed: hue by angle, whiteness by radius.
    auto* wheel = Make<CirclePalette>(L"CirclePalette", 30, Rect(50, 50, 190, 190));
    const Point c = wheel->GetRect().CenterPoint();
    const double radius = 70;
    struct Case {
        int dx, dy;
        bool taken;
    } cases[] = {{65, 0, true}, {0, -65, true}, {-45, 45, true}, {66, 0, false}, {47, 47, false}, {0, 3, true}};
    for (const auto& k : cases) {
        const auto before = d.notes.size();
        const Point p(c.x + k.dx, c.y + k.dy);
        Click(p);
        if (!k.taken) {
            EXPECT_EQ(d.notes.size(), before) << k.dx << "," << k.dy;
            continue;
        }
        const WheelPoint w = WheelAt(Point(k.dx, k.dy), radius);
        const COLORREF expected = ColorFromHueSaturation(w.hue, w.saturation);
        ASSERT_EQ(Notes(MN_COLORCHANGED).size(), before + 1);
        EXPECT_EQ(Notes(MN_COLORCHANGED).back(), (std::vector<LPARAM>{30, 0, LPARAM(expected)}));
        EXPECT_EQ(wheel->GetThumbRect(), Rect(p.x - 5, p.y - 5, p.x + 5, p.y + 5));
    }
    // Right of the centre is red, above it the hue a quarter turn on.
    EXPECT_EQ(ColorFromHueSaturation(WheelAt(Point(70, 0), radius).hue, 1.0), RGB(255, 0, 0));
    EXPECT_NEAR(WheelAt(Point(0, -65), radius).hue, 90.0, 1e-9);
    EXPECT_NEAR(WheelAt(Point(-45, 45), radius).hue, 225.0, 1e-9);
}

TEST_F(ValueTest, ColourWheelReadsItsPictureAndIgnoresSmallDrags)
{
    TempSkins skins;
    // Four quadrants: red right-top, green left-top, blue left-bottom, white right-bottom.
    skins.Png("wheel.png", 140, 140, [](cairo_t* cr) {
        Fill(cr, 70, 0, 70, 70, 0xFFFF0000);
        Fill(cr, 0, 0, 70, 70, 0xFF00FF00);
        Fill(cr, 0, 70, 70, 70, 0xFF0000FF);
        Fill(cr, 70, 70, 70, 70, 0xFFFFFFFF);
    });
    auto* wheel = Make<CirclePalette>(L"CirclePalette", 30, Rect(50, 50, 190, 190));
    ASSERT_EQ(wheel->SetImage(L"wheel.png", 1), 1);
    const Point c = wheel->GetRect().CenterPoint();
    Click(Point(c.x + 30, c.y - 30));
    EXPECT_EQ(wheel->GetColor(), RGB(255, 0, 0));
    // Press on the thumb and drag: moves under 6 pixels in both axes are ignored.
    const Point start = wheel->GetThumbRect().CenterPoint();
    Move(start);
    Down(start);
    Move(Point(start.x - 5, start.y + 5));
    EXPECT_EQ(wheel->GetThumbRect().CenterPoint(), start);
    Move(Point(c.x - 30, c.y - 30));
    EXPECT_EQ(wheel->GetColor(), RGB(0, 255, 0));
    Move(Point(c.x - 30, c.y + 30));
    Up(Point(c.x - 30, c.y + 30));
    EXPECT_EQ(wheel->GetColor(), RGB(0, 0, 255));
    // After the release, moves do nothing.
    Move(Point(c.x + 30, c.y + 30));
    EXPECT_EQ(wheel->GetColor(), RGB(0, 0, 255));
    EXPECT_EQ(Notes(MN_COLORCHANGED).size(), 3u);
}

TEST_F(ValueTest, WheelOverNestedPanelsScrollsTheInnermostThatScrolls)
{
    auto* outer = Make<MTabLayout>(L"MTabLayout", 40, Rect(0, 0, 300, 200));
    outer->SetVirtualHeight(400);
    auto inner = std::make_unique<MTabLayout>(outer, 42, Rect(20, 100, 120, 160));
    MTabLayout* innerPanel = inner.get();
    outer->AddControl(std::move(inner));
    innerPanel->AddControl(std::make_unique<ProbeControl>(innerPanel, 43, Rect(20, 100, 120, 160)));
    innerPanel->SetVirtualHeight(160);
    MScroll* outerBar = outer->GetScrollVertical();
    MScroll* innerBar = innerPanel->GetScrollVertical();
    ASSERT_TRUE(outerBar->IsVisible());
    EXPECT_EQ(outerBar->GetScrollRange(), 200);

    // Outside the inner panel: the outer one scrolls, by one step per notch towards the user.
    // (Over a child that takes the pointer, the child is asked first.)
    Wheel(Point(200, 50), -1);
    EXPECT_EQ(outerBar->GetScrollPos(), outerBar->GetScrollStep());
    // The inner panel now lies at window y 80..140 (content moved up by one step of 20).
    Wheel(Point(60, 90), -2);
    EXPECT_EQ(innerBar->GetScrollPos(), 2 * innerBar->GetScrollStep());
    EXPECT_EQ(outerBar->GetScrollPos(), outerBar->GetScrollStep());
    // A notch away from the user at the top: consumed by the inner panel, nothing moves outside.
    Wheel(Point(60, 90), 5);
    EXPECT_EQ(innerBar->GetScrollPos(), 0);
    EXPECT_EQ(outerBar->GetScrollPos(), outerBar->GetScrollStep());
    // An inner panel that does not scroll leaves the notch to the outer one.
    innerPanel->SetVirtualHeight(0);
    Wheel(Point(60, 90), -1);
    EXPECT_EQ(outerBar->GetScrollPos(), 2 * outerBar->GetScrollStep());
    // A panel that does not scroll does not consume notches.
    outer->SetVirtualHeight(0);
    EXPECT_EQ(outer->OnScroll(1, 1, Point(50, 50)), 0);
}

TEST_F(ValueTest, ScrollBarDragMovesThePanelContent)
{
    auto* panel = Make<MTabLayout>(L"MTabLayout", 40, Rect(0, 0, 300, 200));
    auto* probe = static_cast<ProbeControl*>(
        panel->AddControl(std::make_unique<ProbeControl>(panel, 41, Rect(0, 0, 293, 400))));
    panel->SetVirtualHeight(400);
    MScroll* bar = panel->GetScrollVertical();
    EXPECT_EQ(bar->GetRect(), Rect(293, 0, 300, 200));
    EXPECT_EQ(bar->GetThumbRect().Height(), 100); // half the content is in view
    // Drag the thumb down by half its free travel.
    Move(Point(296, 50));
    Down(Point(296, 50));
    Move(Point(296, 100));
    Up(Point(296, 100));
    EXPECT_EQ(bar->GetScrollPos(), 100);
    EXPECT_EQ(panel->GetScrollOffset(), Point(0, 100));
    // A press in the content now reaches the child at the moved point.
    probe->consumeDown = 1;
    Click(Point(50, 50));
    EXPECT_EQ(panel->GetHotChild(), probe);
}
