// Tab strips and page containers.
#include "ControlsTest.h"

#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"

using namespace Lumo;
using namespace LumoTest;

namespace {
using TabTest = ControlsTest;
}

TEST_F(TabTest, ItemWidthFollowsTheRoomBetweenMinimumAndRequest)
{
    struct Case {
        int items;
        int width;
    } cases[] = {{5, 60}, {10, 40}, {3, 80}};
    for (const auto& c : cases) {
        auto* tabs = Make<MTabCtrl>(L"MTabCtrl", 10, Rect(0, 0, 300, 40));
        for (int i = 0; i < c.items; ++i)
            tabs->InsertItem(UINT(i), L"t", nullptr, nullptr, -1, 0);
        tabs->SetItemWidth(80, 40, 1);
        EXPECT_EQ(tabs->GetItemWidth(), c.width) << c.items << " items";
        EXPECT_EQ(tabs->GetItemInfo(1)->rect.left, c.width);
        EXPECT_EQ(tabs->GetItemInfo(1)->rect.Width(), c.width);
        d.GetPaintManager().RemoveControl(tabs);
    }
}

TEST_F(TabTest, SelectionShowsOnlyItsPageAndReportsChanges)
{
    auto* tabs = Make<MTabCtrl>(L"MTabCtrl", 10, Rect(0, 0, 300, 40));
    MControl* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = tabs->CreatePanel(L"MTabLayout", UINT(20 + i), Rect(0, 50, 300, 200));
        ASSERT_NE(pages[i], nullptr);
        EXPECT_EQ(pages[i]->IsRunTimer(), 1);
        tabs->InsertItem(UINT(i), L"t", nullptr, pages[i], -1, 100);
    }
    tabs->RefreshItems();
    EXPECT_EQ(tabs->SetSelectItem(1), -1);
    EXPECT_EQ(Notes(MN_CLICK), (std::vector<std::vector<LPARAM>>{{10, 1, 0}}));
    EXPECT_EQ(tabs->SetSelectItem(1), 1); // the current item: nothing happens
    EXPECT_EQ(tabs->SetSelectItem(7), 1); // out of range
    EXPECT_EQ(Notes(MN_CLICK).size(), 1u);
    EXPECT_EQ(pages[0]->IsVisible() + pages[1]->IsVisible() * 2 + pages[2]->IsVisible() * 4, 2);

    // A click through the window selects the item under the pointer.
    Click(Point(250, 20));
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    EXPECT_EQ(Notes(MN_CLICK).back(), (std::vector<LPARAM>{10, 2, 0}));
    EXPECT_TRUE(pages[2]->IsVisible());
    EXPECT_FALSE(pages[1]->IsVisible());

    // Hiding the selected item takes its tab away but leaves it selected and shown.
    tabs->SetItemVisible(2, 0);
    EXPECT_TRUE(tabs->GetItemInfo(2)->rect.IsRectEmpty());
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    EXPECT_TRUE(pages[2]->IsVisible());
    // Deleting it moves the selection to the last visible item at the layout.
    tabs->DeleteItem(2);
    EXPECT_EQ(tabs->GetSelectItem(), 1);
    EXPECT_EQ(tabs->GetItemID(5), 0u);
}

// A page removed by its owner while its item still points to it: choosing the item shows no page
// and touches nothing of the removed one.
TEST_F(TabTest, ChoosingAnItemWhosePageWasRemovedShowsNothing)
{
    auto* tabs = Make<MTabCtrl>(L"MTabCtrl", 10, Rect(0, 0, 300, 40));
    MControl* pages[2];
    for (int i = 0; i < 2; ++i) {
        pages[i] = tabs->CreatePanel(L"MTabLayout", UINT(20 + i), Rect(0, 50, 300, 200));
        tabs->InsertItem(UINT(i), L"t", nullptr, pages[i], -1, 100);
    }
    tabs->RefreshItems();
    tabs->SetSelectItem(1);
    d.GetPaintManager().RemoveControl(pages[0]);
    Click(Point(50, 20));
    EXPECT_EQ(tabs->GetSelectItem(), 0);
    EXPECT_FALSE(pages[1]->IsVisible());
    EXPECT_EQ(tabs->GetItemInfo(0)->page, nullptr);
}

TEST_F(TabTest, VerticalItemsStackWithAGap)
{
    auto* tabs = Make<MTabCtrl>(L"MTabCtrl", 10, Rect(10, 10, 130, 300));
    tabs->SetTabType(TAB_VERTICAL);
    tabs->SetTabCtrlWidth(100);
    tabs->SetTabCtrlHeight(30);
    tabs->SetTopBottomPading(5, 0);
    for (int i = 0; i < 3; ++i)
        tabs->InsertItem(UINT(i), L"t", nullptr, nullptr, -1, 0);
    tabs->RefreshItems();
    EXPECT_EQ(tabs->GetItemInfo(0)->rect, Rect(10, 15, 110, 45));
    EXPECT_EQ(tabs->GetItemInfo(2)->rect, Rect(10, 77, 110, 107));
}

TEST_F(TabTest, PinnedItemKeepsItsPlaceAtTheBottom)
{
    auto* tabs = Make<MTabCtrl>(L"MTabCtrl", 10, Rect(0, 0, 100, 300));
    tabs->SetTabType(TAB_VERTICAL);
    tabs->SetTabCtrlHeight(30);
    for (int i = 0; i < 4; ++i)
        tabs->InsertItem(UINT(i), L"t", nullptr, nullptr, -1, 0);
    tabs->PinItemToBottom(3, 106, 36);
    EXPECT_EQ(tabs->GetItemInfo(3)->rect, Rect(0, 194, 100, 264));
    EXPECT_EQ(tabs->GetItemInfo(2)->rect, Rect(0, 62, 100, 92)) << "the others stack without it";
    // Hiding an item of the stack or moving the strip keeps the pinned item at the bottom.
    tabs->SetItemVisible(1, 0);
    EXPECT_EQ(tabs->GetItemInfo(2)->rect, Rect(0, 31, 100, 61));
    tabs->SetRect(Rect(0, 0, 100, 400));
    tabs->RefreshItems();
    EXPECT_EQ(tabs->GetItemInfo(3)->rect, Rect(0, 294, 100, 364));
    Click(Point(50, 300));
    EXPECT_EQ(tabs->GetSelectItem(), 3);
}

TEST_F(TabTest, PressesFallThroughEmptyPartsOfAPageAndThroughTexts)
{
    auto* beneath = d.AddProbe(5, Rect(100, 100, 400, 300));
    auto* page = Make<MTabLayout>(L"MTabLayout", 6, Rect(0, 0, 400, 300));
    auto* inner = page->AddControl(std::make_unique<ProbeControl>(page, 7, Rect(10, 10, 60, 60)));
    Make<MText>(L"MText", 8, Rect(150, 200, 300, 230), L"label");

    Click(Point(350, 150)); // empty part of the page
    EXPECT_EQ(d.GetPaintManager().GetFocusControl(), beneath);
    Click(Point(200, 215)); // on the text
    EXPECT_EQ(d.GetPaintManager().GetFocusControl(), beneath);
    Click(Point(20, 20)); // on the page's child
    EXPECT_EQ(d.GetPaintManager().GetFocusControl(), inner);
    EXPECT_EQ(page->GetHotChild(), inner);
}
