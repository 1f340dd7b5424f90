// The device status controls in a window: the device list's rows and presses, the battery
// gauge's level and charging looks, the upgrade badge, the download bar and the key tip.
#include "TestDialog.h"

#include "lumo/BatteryCtrl.h"
#include "lumo/CDeviceCtrl.h"
#include "lumo/CKeyboardTips.h"
#include "lumo/Notifications.h"
#include "lumo/UpgradeButton.h"

#include <gtest/gtest.h>

using namespace Lumo;
using namespace LumoTest;

namespace {

// Each skin picture is one solid colour from this set, so reading back a single pixel tells which
// picture, or which part of it, was painted there.
constexpr ARGB kGrey = 0xFF404040, kLit = 0xFF00C000, kBack = 0xFF202080, kLevel = 0xFFE0E000, kBolt = 0xFFFF8000;
// One colour per 40-pixel column of strip.png, so a pixel read from a button shows which of its
// four frames was drawn.
constexpr ARGB kStrip[4] = {0xFF101010, 0xFF303030, 0xFF505050, 0xFF707070};

// Both overloads keep only the low 24 bits, so comparisons ignore the alpha byte of the back
// buffer and of the constants.
std::uint32_t Rgb(const Canvas& c, int x, int y) { return c.GetPixel(x, y) & 0xFFFFFF; }
std::uint32_t Rgb(ARGB c) { return c & 0xFFFFFF; }

// Each test gets fresh skin pictures and a fresh dialog; tests that need controls set
// dialog.onInit before Open so the controls are created inside it.
struct StatusTest : ::testing::Test {
    TempSkins skins;
    TestDialog dialog;

    void SetUp() override
    {
        // Two 30-pixel halves: with SetImage(..., 2) the list cuts this into two frames, and the
        // tests below expect the left, grey one for a listed model and the right, lit one for the
        // connected model.
        skins.Png("state.png", 60, 38, [](cairo_t* cr) {
            Fill(cr, 0, 0, 30, 38, kGrey);
            Fill(cr, 30, 0, 30, 38, kLit);
        });
        skins.Png("bk.png", 40, 20, [](cairo_t* cr) { Fill(cr, 0, 0, 40, 20, kBack); });
        skins.Png("level.png", 40, 20, [](cairo_t* cr) { Fill(cr, 0, 0, 40, 20, kLevel); });
        skins.Png("bolt.png", 10, 10, [](cairo_t* cr) { Fill(cr, 0, 0, 10, 10, kBolt); });
        // Four 40-pixel frames side by side, cut apart by SetImage with a count of 4 in the button
        // tests.
        skins.Png("strip.png", 160, 30, [](cairo_t* cr) {
            for (int i = 0; i < 4; ++i)
                Fill(cr, i * 40, 0, 40, 30, kStrip[i]);
        });
    }
    void TearDown() override
    {
        // Destroying and then pumping lets the messages raised by the destruction be handled
        // before the next test's dialog opens.
        dialog.DestroyWindow();
        PumpMessages();
    }
    // Invalidate only marks the window dirty; the paint runs while PumpMessages handles the queued
    // messages, after which the back buffer holds the new picture. Callers read pixels from the
    // returned reference straight away, before the next Paint.
    const Canvas& Paint()
    {
        dialog.Invalidate();
        PumpMessages();
        return *dialog.GetPaintManager().GetBackBuffer();
    }
    // Without upX the button goes up where it went down; with upX the pointer is first dragged
    // there while held. upX and upY are checked separately, so Click(x, y, 5) drags to (5, -1) but
    // releases at (5, y).
    void Click(int x, int y, int upX = -1, int upY = -1)
    {
        dialog.Deliver(WM_MOUSEMOVE, 0, At(x, y));
        dialog.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        if (upX >= 0)
            dialog.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(upX, upY));
        dialog.Deliver(WM_LBUTTONUP, 0, At(upX >= 0 ? upX : x, upY >= 0 ? upY : y));
    }
    // Each recorded note is the control id followed by three values; this keeps the three for one
    // id, in arrival order, e.g. {56, MN_LBUTTONDOWN, 1, 0} becomes {MN_LBUTTONDOWN, 1, 0}.
    std::vector<std::vector<LPARAM>> NotesOf(UINT id)
    {
        std::vector<std::vector<LPARAM>> out;
        for (const auto& n : dialog.notes)
            if (n[0] == LPARAM(id))
                out.push_back({n[1], n[2], n[3]});
        return out;
    }
};

TEST_F(StatusTest, DeviceListShowsConnectedFirstThenListedAndReportsPresses)
{
    CDeviceCtrl* list = nullptr;
    dialog.onInit = [&](TestDialog& d) {
        list = static_cast<CDeviceCtrl*>(d.CreateControl(L"CDeviceCtrl", 56, Rect(50, 20, 250, 220), nullptr, 1, 0));
        list->SetImage(L"state.png", 2);
    };
    ASSERT_TRUE(dialog.Open());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsEnabled()); // the factory always enables it
    // The list's colour where a first row would be, taken before any device exists; every later
    // check of an empty spot compares with it.
    const std::uint32_t body = Rgb(Paint(), 150, 40);

    // Models that are not listed stay invisible, and nothing counts as current.
    list->AddDevice(L"A", 1, 2, 101, false);
    list->AddDevice(L"B", 1, 3, 201, false);
    list->AddDevice(L"C", 1, 4, 301, false);
    EXPECT_EQ(Rgb(Paint(), 150, 40), body);
    EXPECT_EQ(list->GetCurDeviceType(), 0);

    // Listed models only show once one of them is connected.
    list->ClearList();
    list->AddDevice(L"A", 1, 2, 101, true);
    list->AddDevice(L"B", 1, 3, 201, true);
    list->AddDevice(L"C", 1, 4, 301, true);
    EXPECT_EQ(Rgb(Paint(), 150, 40), body);
    // Connecting type 201 (entry B) makes all three appear. Rows start 50 pixels apart, at y 20,
    // 70 and 120, each showing a 38-pixel-high frame, so y 62 falls in the gap below row 0 and y
    // 172 is where a fourth row would be.
    list->SetDeviceState(201, 1);
    const Canvas& b = Paint();
    EXPECT_EQ(Rgb(b, 55, 22), Rgb(kLit));   // row 0: the connected model
    EXPECT_EQ(Rgb(b, 55, 72), Rgb(kGrey));  // rows 1 and 2: the listed ones
    EXPECT_EQ(Rgb(b, 55, 122), Rgb(kGrey));
    EXPECT_EQ(Rgb(b, 55, 62), body);        // the gap between rows
    EXPECT_EQ(Rgb(b, 55, 172), body);       // no fourth row
    EXPECT_EQ(list->GetCurDeviceType(), 201);

    // B shows in row 0 although it was added second, so the note carries 1, its insertion index,
    // not the row number. A press at y 190 lands past the last row and sends nothing.
    Click(60, 30); // the connected row is entry 1 of the vector
    Click(60, 130); // row 2 is entry 2 ("C")
    Click(60, 190); // below the rows: nothing
    ASSERT_EQ(NotesOf(56).size(), 2u);
    EXPECT_EQ(NotesOf(56)[0], (std::vector<LPARAM>{MN_LBUTTONDOWN, 1, 0}));
    EXPECT_EQ(NotesOf(56)[1], (std::vector<LPARAM>{MN_LBUTTONDOWN, 2, 0}));

    // Clearing every state removes the connected model, so the listed rows vanish again and the
    // current type returns to 0.
    list->ResetAllState();
    EXPECT_EQ(Rgb(Paint(), 55, 22), body);
    EXPECT_EQ(list->GetCurDeviceType(), 0);
}

TEST_F(StatusTest, DeviceStateGoesToTheFirstEntryOfItsType)
{
    RecordingOwner owner;
    // Built directly with a RecordingOwner and no window, so the redraw requests can be counted in
    // owner.updates.
    CDeviceCtrl list(&owner, 1, Rect(0, 0, 100, 200));
    list.AddDevice(L"first", 0, 0, 7, true);
    list.AddDevice(L"second", 0, 0, 7, true);
    // Both entries share type 7: the first takes the given state and the duplicate is expected to
    // hold 2 afterwards.
    list.SetDeviceState(7, 1);
    EXPECT_EQ(list.GetItems()[0].state, 1);
    EXPECT_EQ(list.GetItems()[1].state, 2);
    owner.updates.clear();
    // An unknown type changes no entry, yet the list still recounts its connected entries (one,
    // from type 7) and asks its owner for exactly one redraw.
    list.SetDeviceState(99, 1); // nobody has it: still recounted and redrawn
    EXPECT_EQ(list.GetConnectedCount(), 1);
    EXPECT_EQ(owner.updates.size(), 1u);
}

TEST_F(StatusTest, BatteryShowsLevelOrChargingIcon)
{
    BatteryCtrl* battery = nullptr;
    dialog.onInit = [&](TestDialog& d) {
        // The gauge spans 100,100 to 160,120: the 40-by-20 background fills its left part and the
        // bolt is expected 5 pixels to the right of that.
        battery = static_cast<BatteryCtrl*>(d.CreateControl(L"BatteryCtrl", 46, Rect(100, 100, 160, 120)));
        battery->SetTextColor(0xFFFFFFFF);
    };
    ASSERT_TRUE(dialog.Open());
    ASSERT_NE(battery, nullptr);
    // The picture setters return 1 when the file loads and 0 when it does not, as the final check
    // with a missing file shows.
    EXPECT_EQ(battery->SetImage(L"bk.png", 1), 1);
    EXPECT_EQ(battery->SetBatteryIcon(L"level.png", L"bolt.png"), 1);
    // For the first case: 37 % of 40 pixels is 14.8, cut to 14, so column 113 must show the level
    // colour and column 115 the background.
    struct Case {
        int level, charging;
        int levelEnd;     // first column past the level picture (0: none)
        bool bolt, text;
        int shownLevel;
    } cases[] = {
        {37, 0, 14, false, true, 37}, // 37 % of 40 pixels
        {37, 1, 0, true, false, 37},  // charging: no level, the bolt beside the gauge
        {0, 0, 0, false, false, 0},
        {250, 0, 40, false, true, 100}, // a level beyond 100 is shown full
        {-5, 0, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        // Tags failures with level * 10 + charging, e.g. 371 for level 37 while charging.
        SCOPED_TRACE(c.level * 10 + c.charging);
        battery->SetBatteryInfo(c.level, c.charging);
        EXPECT_EQ(battery->GetLevel(), c.shownLevel);
        const Canvas& b = Paint();
        // The last lit column is checked only when some level is drawn, and the column past it
        // only when the level stops short of the right edge; 250 fills all 40 columns, so only
        // column 139 is checked.
        if (c.levelEnd > 0) {
            EXPECT_EQ(Rgb(b, 100 + c.levelEnd - 1, 101), Rgb(kLevel));
        }
        if (c.levelEnd < 40)
            EXPECT_EQ(Rgb(b, 100 + c.levelEnd + 1, 101), Rgb(kBack));
        // 100 + 40 + 5 + 2 = 147 lies inside the bolt; without a bolt that spot must match column
        // 159, an empty spot right of the gauge.
        EXPECT_EQ(Rgb(b, 100 + 40 + 5 + 2, 110), c.bolt ? Rgb(kBolt) : Rgb(b, 159, 101));
        bool white = false; // the level text is drawn white in the middle of the gauge
        // At 0 %, at negative levels and while charging no white pixel may appear in this box.
        for (int x = 110; x < 130; ++x)
            for (int y = 104; y < 116; ++y)
                white |= Rgb(b, x, y) == 0xFFFFFF;
        EXPECT_EQ(white, c.text);
    }
    EXPECT_EQ(battery->SetImage(L"missing.png", 1), 0);
}

TEST_F(StatusTest, UpgradeBadgeInEveryStateAndPushButtonClicks)
{
    UpgradeButton* button = nullptr;
    dialog.onInit = [&](TestDialog& d) {
        // The button lives in panels only; here a window row would be refused.
        EXPECT_EQ(d.CreateControl(L"UpgradeButton", 251, Rect(0, 0, 10, 10)), nullptr);
        // AddControl takes the control by unique_ptr, so ownership moves to the paint manager,
        // which hands back the raw pointer kept here.
        button = static_cast<UpgradeButton*>(d.GetPaintManager().AddControl(
            std::make_unique<UpgradeButton>(&d, 250, Rect(100, 100, 200, 130), L""), 1));
        button->SetImage(L"strip.png", 4);
    };
    ASSERT_TRUE(dialog.Open());
    ASSERT_NE(button, nullptr);
    // (196, 104) sits near the button's top-right corner: without an upgrade it shows frame 0,
    // with one the badge covers it in pure red, in the normal, hovered and disabled looks alike.
    EXPECT_EQ(Rgb(Paint(), 196, 104), Rgb(kStrip[0]));
    button->SetUpgradeStatus(1);
    EXPECT_EQ(Rgb(Paint(), 196, 104), 0xFF0000u);
    // Moving over the button puts it in state 1, drawn with frame 1, while the badge stays on top.
    dialog.Deliver(WM_MOUSEMOVE, 0, At(120, 110));
    EXPECT_EQ(button->GetState(), 1);
    const Canvas& hover = Paint();
    EXPECT_EQ(Rgb(hover, 120, 125), Rgb(kStrip[1]));
    EXPECT_EQ(Rgb(hover, 196, 104), 0xFF0000u);
    button->SetEnabled(0);
    EXPECT_EQ(Rgb(Paint(), 196, 104), 0xFF0000u);
    button->SetEnabled(1);
    button->SetUpgradeStatus(0);
    EXPECT_EQ(Rgb(Paint(), 196, 104), Rgb(kStrip[0]));

    Click(120, 110, 300, 250); // released outside: pressed only
    Click(120, 110);
    // Notes keep their order: the outside release left a lone press, the in-place release a press
    // followed by a click.
    EXPECT_EQ(NotesOf(250), (std::vector<std::vector<LPARAM>>{{MN_LBUTTONDOWN, 0, 0}, {MN_LBUTTONDOWN, 0, 0}, {MN_CLICK, 0, 0}}));

    // Without a window the owner counts redraw requests: repeating the same status is expected to
    // ask for none.
    RecordingOwner owner;
    UpgradeButton lone(&owner, 1, Rect(0, 0, 10, 10), L"");
    lone.SetUpgradeStatus(1);
    lone.SetUpgradeStatus(1);
    EXPECT_EQ(owner.updates.size(), 1u);
}

TEST_F(StatusTest, DownloadProgressIsABarThatIgnoresTheMouse)
{
    DownloadButton* button = nullptr;
    dialog.onInit = [&](TestDialog& d) {
        button = static_cast<DownloadButton*>(d.GetPaintManager().AddControl(
            std::make_unique<DownloadButton>(&d, 9, Rect(100, 100, 200, 130), L""), 1));
        button->SetImage(L"strip.png", 4);
    };
    ASSERT_TRUE(dialog.Open());
    // 40 % of the 100-pixel-wide button: columns up to 140 use frame 1 and the rest frame 0, with
    // the pointer over the unfilled part at x 180 making no difference.
    button->SetDownloadProcess(40);
    dialog.Deliver(WM_MOUSEMOVE, 0, At(180, 110));
    const Canvas& b = Paint();
    EXPECT_EQ(Rgb(b, 100 + 20, 126), Rgb(kStrip[1])); // filled part: frame 1
    EXPECT_EQ(Rgb(b, 100 + 38, 126), Rgb(kStrip[1]));
    EXPECT_EQ(Rgb(b, 100 + 42, 126), Rgb(kStrip[0])); // the rest: frame 0, hover or not
    EXPECT_EQ(Rgb(b, 190, 126), Rgb(kStrip[0]));
    // Progress 0 makes it an ordinary push button again, so the pointer over it now gives the
    // hover frame 1.
    button->SetDownloadProcess(0);
    dialog.Deliver(WM_MOUSEMOVE, 0, At(181, 110));
    EXPECT_EQ(Rgb(Paint(), 120, 126), Rgb(kStrip[1])); // a push button again: hover
}

TEST_F(StatusTest, TipStandsCentredAboveItsAnchor)
{
    // The tip's background is one solid colour so its pixels can be checked below.
    skins.Png("tip.png", 20, 20, [](cairo_t* cr) { Fill(cr, 0, 0, 20, 20, 0xFF303030); });
    ASSERT_TRUE(dialog.Open());
    CKeyboardTips tip;
    ASSERT_TRUE(tip.CreateTip(dialog.GetSafeHwnd()));
    EXPECT_EQ(tip.GetWindowTextW(), L"KeyboardTip Window");
    EXPECT_EQ(tip.LoadBKImage(L"tip.png"), 1);

    // Nothing is painted either, so GetPicture stays null until a call with a first line arrives.
    tip.SetAirBladderMsg(L"", L"b", L"c", Point(10, 10)); // empty first line: stored, not moved
    EXPECT_EQ(tip.GetLine(1), L"b");
    EXPECT_EQ(tip.GetPicture(), nullptr);

    EXPECT_EQ(tip.SetAirBladderMsg(L"Esc", L"Escape", L"Esc", Point(500, 400)), 1);
    // The tip is 190 by 100: centred on x 500 gives left 405, and its bottom sits on the anchor's
    // y of 400.
    EXPECT_EQ(tip.GetWindowRect(), Rect(405, 300, 595, 400));
    ASSERT_NE(tip.GetPicture(), nullptr);
    const Canvas* first = tip.GetPicture();
    // Picture coordinates are the tip's own, not the screen's.
    EXPECT_EQ(Rgb(*first, 3, 50), 0x303030u);
    bool white = false; // line 2 is white, in its box from y 35
    for (int x = 60; x < 130; ++x)
        for (int y = 37; y < 53; ++y)
            white |= Rgb(*first, x, y) == 0xFFFFFF;
    EXPECT_TRUE(white);
    tip.SetAirBladderMsg(L"Esc", L"Escape", L"Esc", Point(500, 400)); // unchanged: no repaint
    EXPECT_EQ(tip.GetPicture(), first);
    tip.ShowWindow(SW_SHOW);
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.ShowWindow(SW_HIDE);
    EXPECT_FALSE(tip.IsWindowVisible());
}

} // namespace
