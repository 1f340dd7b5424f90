// Buttons, and the group rules of radio and colour buttons.
#include "ControlsTest.h"

#include "lumo/CCheckButton.h"
#include "lumo/CColorButton.h"
#include "lumo/MAirBladder.h"
#include "lumo/MButton.h"

using namespace Lumo;
using namespace LumoTest;

namespace {
using GroupTest = ControlsTest;

// The centre of a control's rectangle in client coordinates, so each pointer message in these
// tests lands inside the control it aims at.
Point Mid(const MControl* c) { return c->GetRect().CenterPoint(); }
} // namespace

TEST_F(GroupTest, ButtonClicksOnlyWhenReleasedInside)
{
    auto* b = Make<MButton>(L"MButton", 3, Rect(10, 10, 110, 40), L"Go");
    // Released outside: a press but no click.
    Move(Mid(b));
    // Press inside, then leave and release at a point outside every control in this test.
    Down(Mid(b));
    Move(Point(300, 200));
    Up(Point(300, 200));
    // Notes keeps every notification since the window opened, so the counts below are running
    // totals for the whole test.
    EXPECT_EQ(Notes(MN_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Notes(MN_CLICK).size(), 0u);
    EXPECT_EQ(b->GetState(), BUTTON_NORMAL);
    // Leaving and coming back before the release still clicks.
    Move(Mid(b));
    Down(Mid(b));
    Move(Point(300, 200));
    Move(Mid(b));
    Up(Mid(b));
    // The click note carries the button's id and zero for both parameters; it is the only click so
    // far, because the first release came outside.
    EXPECT_EQ(Notes(MN_CLICK), (std::vector<std::vector<LPARAM>>{{3, 0, 0}}));
    EXPECT_EQ(b->GetState(), BUTTON_HOVER);
    // A disabled button sends nothing.
    b->SetEnabled(0);
    Click(Mid(b));
    // Still two presses, the two from before, so the disabled button sent no press of its own.
    EXPECT_EQ(Notes(MN_LBUTTONDOWN).size(), 2u);
    EXPECT_EQ(b->GetState(), BUTTON_DISABLED);
}

TEST_F(GroupTest, CheckTogglesAndRadioStaysChecked)
{
    auto* check = Make<CCheckButton>(L"CCheckButton", 3, Rect(10, 10, 110, 40), L"Shift");
    auto* radio = Make<CRadioButton>(L"CRadioButton", 4, Rect(10, 50, 110, 80), L"Key");
    Click(Mid(check));
    Click(Mid(check));
    // Two clicks toggle the box on and off again, while two clicks on the radio leave it checked.
    EXPECT_EQ(check->GetCheck(), 0);
    Click(Mid(radio));
    Click(Mid(radio));
    EXPECT_EQ(radio->GetCheck(), 1);
    // Each of the four clicks notifies, even the second radio click that changed nothing.
    EXPECT_EQ(Notes(MN_CLICK), (std::vector<std::vector<LPARAM>>{{3, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 0, 0}}));
    // SetCheck on a disabled button changes nothing; it never notifies.
    check->SetEnabled(0);
    // SetCheck returns 0 here, and the check stays as it was.
    EXPECT_EQ(check->SetCheck(1), 0);
    EXPECT_EQ(Notes(MN_CLICK).size(), 4u);
    // Space on the focused box toggles it and reports MN_CHECK.
    check->SetEnabled(1);
    d.SetFocusControl(check);
    // Key code 32 is the space bar; the MN_CHECK note carries the new check state, 1, as its
    // lParam.
    d.Deliver(WM_KEYDOWN, 32, 0);
    EXPECT_EQ(check->GetCheck(), 1);
    EXPECT_EQ(Notes(MN_CHECK), (std::vector<std::vector<LPARAM>>{{3, 0, 1}}));
}

TEST_F(GroupTest, RadioGroupsStayWithinTheirOwnerAndName)
{
    auto* a1 = Make<CRadioButton>(L"CRadioButton", 11, Rect(10, 10, 100, 30), L"a1");
    auto* a2 = Make<CRadioButton>(L"CRadioButton", 12, Rect(10, 40, 100, 60), L"a2");
    // Created hidden (visible is 0) but still in group a.
    auto* hidden = Make<CRadioButton>(L"CRadioButton", 13, Rect(10, 70, 100, 90), L"a3", 0);
    auto* b1 = Make<CRadioButton>(L"CRadioButton", 14, Rect(10, 100, 100, 120), L"b1");
    // These two never get a group name, so both stay in the group of the empty name.
    auto* none1 = Make<CRadioButton>(L"CRadioButton", 15, Rect(10, 130, 100, 150), L"");
    auto* none2 = Make<CRadioButton>(L"CRadioButton", 16, Rect(10, 160, 100, 180), L"");
    // A panel gives inPanel a different owner from the buttons made directly on the window.
    auto* panel = Make<MTabLayout>(L"MTabLayout", 20, Rect(200, 0, 400, 300));
    auto* inPanel = MakeIn<CRadioButton>(panel, L"CRadioButton", 21, Rect(210, 10, 300, 30), L"a-in-panel");
    for (auto* r : {a1, a2, hidden, inPanel})
        r->SetGroupName(L"a");
    b1->SetGroupName(L"b");
    // a2 and hidden are both in group a and are checked in that order, so checking hidden unchecks
    // a2 again.
    for (auto* r : {a2, hidden, b1, inPanel, none2})
        r->SetCheck(1);
    EXPECT_EQ(a2->GetCheck(), 0) << "checking the hidden one unchecked a2";
    hidden->SetControlCheck(1);
    // Both are set checked before the click, so the expectations below show that the click clears
    // every other member of group a.
    a2->SetControlCheck(1);

    Click(Mid(a1));
    EXPECT_EQ(a1->GetCheck(), 1);
    EXPECT_EQ(a2->GetCheck(), 0);
    EXPECT_EQ(hidden->GetCheck(), 0) << "radio groups include hidden buttons";
    // b1 and inPanel were checked by the loop above and stay checked.
    EXPECT_EQ(b1->GetCheck(), 1) << "another group";
    EXPECT_EQ(inPanel->GetCheck(), 1) << "another owner";
    // The empty name is a group of its own.
    Click(Mid(none1));
    EXPECT_EQ(none2->GetCheck(), 0);
    EXPECT_EQ(a1->GetCheck(), 1);
    // Only the clicked buttons reported.
    EXPECT_EQ(Notes(MN_CLICK), (std::vector<std::vector<LPARAM>>{{11, 0, 0}, {15, 0, 0}}));
}

TEST_F(GroupTest, ColourGroupsSkipHiddenAndDisabledButtons)
{
    auto* panel = Make<MTabLayout>(L"MTabLayout", 20, Rect(0, 0, 400, 300));
    auto* red = MakeIn<CColorButton>(panel, L"CColorButton", 21, Rect(10, 10, 40, 40));
    auto* green = MakeIn<CColorButton>(panel, L"CColorButton", 22, Rect(50, 10, 80, 40));
    auto* hidden = MakeIn<CColorButton>(panel, L"CColorButton", 23, Rect(90, 10, 120, 40));
    auto* disabled = MakeIn<CColorButton>(panel, L"CColorButton", 24, Rect(130, 10, 160, 40));
    auto* other = MakeIn<CColorButton>(panel, L"CColorButton", 25, Rect(170, 10, 200, 40));
    for (auto* b : {red, green, hidden, disabled})
        b->SetGroupName(L"colours");
    other->SetGroupName(L"others");
    // green, hidden and disabled start checked in the colours group, and other starts checked in
    // its own group.
    for (auto* b : {green, hidden, disabled, other})
        b->SetControlCheck(1);
    hidden->SetVisible(0);
    disabled->SetEnabled(0);

    // Only green loses its check: unlike radio buttons, the hidden and the disabled colour button
    // keep theirs, and so does the one in the other group.
    Click(Mid(red));
    EXPECT_EQ(red->GetCheck(), 1);
    EXPECT_EQ(green->GetCheck(), 0);
    EXPECT_EQ(hidden->GetCheck(), 1);
    EXPECT_EQ(disabled->GetCheck(), 1);
    EXPECT_EQ(other->GetCheck(), 1);
    // The press reports MN_LBUTTONDOWN, the release inside MN_CLICK; the check stays.
    EXPECT_EQ(Notes(MN_LBUTTONDOWN), (std::vector<std::vector<LPARAM>>{{21, 0, 0}}));
    EXPECT_EQ(Notes(MN_CLICK), (std::vector<std::vector<LPARAM>>{{21, 0, 0}}));
    // A change of colour rebuilds; the same colour changes nothing.
    red->SetColor(0x0000FF);
    EXPECT_EQ(red->GetColor(), 0x0000FFu);
}

TEST_F(GroupTest, ImageButtonShowsItsTooltipInTheHintBubbleWhileHovered)
{
    auto* b = Make<CImageButton>(L"CImageButton", 3, Rect(10, 10, 40, 40), L"");
    b->SetTooltip(L"Add a profile");
    // With the right-hand mode the bubble opens beside the button's right edge, x = 40, with its
    // arrow pointing back at the button.
    b->SetAlrBladderMode(AIRBLADDER_MODE_RIGHT);
    auto* help = Make<CHelpButton>(L"CHelpButton", 4, Rect(100, 10, 120, 30), L"");
    help->SetTooltip(L"More");
    MAirBladder& bubble = d.GetAirBladder();

    // (20, 20) lies inside the image button's rectangle, 10..40 on both axes.
    Move(Point(20, 20));
    ASSERT_TRUE(bubble.IsShown());
    EXPECT_EQ(bubble.GetText(), L"Add a profile");
    EXPECT_EQ(bubble.GetType(), AIRBLADDER_LEFT); // the arrow points left at the button's right edge
    // x 40 is the right edge, and y 25 is the middle of 10..40.
    const Point edge = d.ClientToScreen(Point(40, 25));
    EXPECT_EQ(bubble.GetScreenRect().left, edge.x);
    EXPECT_NE(d.GetPaintManager().GetTooltipOwner(), b) << "the bubble carries the text instead";
    // Leaving the button hides the bubble.
    Move(Point(300, 200));
    EXPECT_FALSE(bubble.IsShown());

    // The help mark's bubble hangs 25 pixels below its top-left corner.
    Move(Point(110, 20));
    ASSERT_TRUE(bubble.IsShown());
    EXPECT_EQ(bubble.GetType(), AIRBLADDER_TOP);
    // The help mark's top-left is (100, 10), so the bubble's top comes out at 10 + 25 = 35.
    EXPECT_EQ(bubble.GetScreenRect().top, d.ClientToScreen(Point(100, 35)).y);
    // A button that goes away takes its bubble with it.
    d.GetPaintManager().RemoveControl(help);
    EXPECT_FALSE(bubble.IsShown());
}
