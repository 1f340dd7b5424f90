/*
 * Tests the window and message-loop layer: modal results and closing from other threads, the order
 * of cross-thread posts, timers on a substituted clock, mouse press, hover, wheel and cursor
 * routing, tab focus, key modifier codes, notification routing, the control factory and the
 * animation tick. Deliver and SendMessageW run a message at once; PostMessageW queues it until
 * PumpMessages or a ShowModal loop pulls it. The fixture restores the real clock, runs and drains
 * what is queued, and clears SDL's modifier state, so no test sees another's leftovers.
 */
#include "RecordingBackend.h"
#include "TestDialog.h"

#include "lumo/ControlFactory.h"
#include "lumo/MessageLoop.h"
#include "lumo/Notifications.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace Lumo;
using namespace LumoTest;

namespace {

// Private messages above WM_USER, read only by the tests' onMessage hooks; kDone marks the end of
// one posting thread's run.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kDone = WM_USER + 2;

// Leaves nothing queued for the next test.
struct WindowTest : ::testing::Test {
    void TearDown() override
    {
        // The real clock is restored first, so the pump below does not read a clock built over a
        // test's local `now`.
        SetMessageClock(nullptr);
        PumpMessages();
        Message m;
        while (PeekMessageW(m)) {
        }
        // Key handling reads SDL's modifier state, and tests set Shift or Ctrl, so it is cleared
        // for the next test.
        SDL_SetModState(KMOD_NONE);
    }
};

} // namespace

TEST_F(WindowTest, ShowModalResults)
{
    TestDialog never;
    // A dialog that was never opened has no loop to run, so ShowModal returns -1.
    EXPECT_EQ(never.ShowModal(), -1);

    struct Case {
        const char* how;
        std::function<void(TestDialog&)> close;
        int expected;
    } cases[] = {
        {"DoOK", [](TestDialog& d) { d.DoOK(); }, IDOK},
        {"DoCancel", [](TestDialog& d) { d.DoCancel(); }, IDCANCEL},
        {"DoYes", [](TestDialog& d) { d.DoYes(); }, IDYES},
        {"DoNo", [](TestDialog& d) { d.DoNo(); }, IDNO},
        {"EndWith", [](TestDialog& d) { d.EndWith(DialogResult::Yes); }, IDYES},
        {"WM_CLOSE 2 from another thread",
         [](TestDialog& d) {
             const HWND h = d.GetSafeHwnd();
             // The post comes from another thread with wParam 2 and the result is IDCANCEL.
             std::thread([h] { PostMessageW(h, WM_CLOSE, 2, 0); }).join();
         },
         IDCANCEL},
        {"destroyed without WM_CLOSE",
         [](TestDialog& d) {
             // After onMessage destroys the window, TestDialog::OnWindowMessage sees the handle
             // gone and returns 0 without calling the base handler; ShowModal then returns 0.
             d.onMessage = [](TestDialog& self, UINT msg, WPARAM, LPARAM) {
                 if (msg == kPing)
                     self.DestroyWindow();
             };
             d.PostMessageW(kPing);
         },
         0},
    };
    for (auto& c : cases) {
        TestDialog d;
        ASSERT_TRUE(d.Open());
        // Each close is requested before ShowModal starts, so the request must be held until the
        // loop runs; the window is gone once ShowModal returns.
        c.close(d);
        EXPECT_EQ(d.ShowModal(), c.expected) << c.how;
        EXPECT_FALSE(d.GetSafeHwnd()) << c.how;
    }
}

TEST_F(WindowTest, CloseRequestedBeforeTheWindowExistsTakesEffect)
{
    TestDialog d;
    // From another thread, racing the creation.
    std::thread worker([&] { d.DoOK(); });
    ASSERT_TRUE(d.Open());
    worker.join();
    EXPECT_EQ(d.ShowModal(), IDOK);
}

TEST_F(WindowTest, CloseFromAnotherThreadWhileTheLoopRuns)
{
    TestDialog d;
    std::promise<void> running;
    d.onMessage = [&](TestDialog&, UINT msg, WPARAM, LPARAM) {
        // kPing is handled inside ShowModal's loop, so set_value tells the worker the loop is
        // running before it calls DoCancel; one post means set_value runs once.
        if (msg == kPing)
            running.set_value();
    };
    ASSERT_TRUE(d.Open());
    d.PostMessageW(kPing);
    std::thread worker([&] {
        running.get_future().wait();
        d.DoCancel();
    });
    EXPECT_EQ(d.ShowModal(), IDCANCEL);
    worker.join();
}

TEST_F(WindowTest, QuitInsideAModalLoopReachesTheOuterLoop)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    PostQuitMessage(7);
    // The quit message ends the modal loop with 0 but is left for the outer loop, where
    // GetMessageW returns false and reports code 7.
    EXPECT_EQ(d.ShowModal(), 0);
    EXPECT_TRUE(d.GetSafeHwnd()); // the loop ended, the window stays
    Message m;
    EXPECT_FALSE(GetMessageW(m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    // The modal loop ended without destroying the window, so the test destroys it here.
    d.DestroyWindow();
}

TEST_F(WindowTest, NestedModalLoopsDisableTheOwnerUntilTheyEnd)
{
    TestDialog outer;
    int innerResult = -5;
    bool ownerDisabledInside = false;
    outer.onMessage = [&](TestDialog& self, UINT msg, WPARAM, LPARAM) {
        if (msg != kPing)
            return;
        TestDialog inner;
        inner.onMessage = [&](TestDialog& in, UINT m, WPARAM, LPARAM) {
            if (m == kPing) {
                // Read while the inner loop runs, this shows the owner is disabled for the inner
                // dialog's whole modal run.
                ownerDisabledInside = !self.IsWindowEnabled();
                in.DoOK();
            }
        };
        // Passing the outer handle as owner is what ties the inner modal loop to disabling the
        // outer window.
        inner.Open(self.GetSafeHwnd(), Rect(150, 150, 350, 300));
        inner.PostMessageW(kPing);
        innerResult = inner.ShowModal();
        self.DoCancel();
    };
    ASSERT_TRUE(outer.Open());
    outer.PostMessageW(kPing);
    EXPECT_EQ(outer.ShowModal(), IDCANCEL);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_TRUE(ownerDisabledInside);
}

TEST_F(WindowTest, PostsFromOtherThreadsArriveInOrder)
{
    constexpr int kPerThread = 400;
    TestDialog d;
    std::vector<WPARAM> got;
    int done = 0;
    d.onMessage = [&](TestDialog& self, UINT msg, WPARAM w, LPARAM) {
        if (msg == kPing)
            got.push_back(w);
        if (msg == kDone && ++done == 2)
            self.DoOK();
    };
    ASSERT_TRUE(d.Open());
    const HWND h = d.GetSafeHwnd();
    // Each thread posts 400 pings with its own base, 0 or 100000, so the value shows the sender;
    // kDone follows the pings, so two kDone messages mean both threads have delivered everything.
    auto poster = [h](WPARAM base) {
        for (int i = 0; i < kPerThread; ++i)
            PostMessageW(h, kPing, base + WPARAM(i), 0);
        PostMessageW(h, kDone, 0, 0);
    };
    std::thread a(poster, 0), b(poster, 100000);
    EXPECT_EQ(d.ShowModal(), IDOK);
    a.join();
    b.join();
    std::vector<WPARAM> fromA, fromB;
    for (WPARAM w : got)
        (w < 100000 ? fromA : fromB).push_back(w);
    ASSERT_EQ(fromA.size(), size_t(kPerThread));
    ASSERT_EQ(fromB.size(), size_t(kPerThread));
    EXPECT_TRUE(std::is_sorted(fromA.begin(), fromA.end()));
    EXPECT_TRUE(std::is_sorted(fromB.begin(), fromB.end()));
}

TEST_F(WindowTest, WindowTimersRunOnTheMessageClock)
{
    auto now = std::chrono::steady_clock::now();
    SetMessageClock([&] { return now; });
    TestDialog d;
    d.watched = {WM_TIMER};
    ASSERT_TRUE(d.Open());
    // Timer id 5 at 100 ms: nothing at 99 ms, one WM_TIMER at 100, a second at 200, each with
    // lParam 0.
    d.SetTimer(5, 100);
    PumpMessages();
    now += std::chrono::milliseconds(99);
    PumpMessages();
    EXPECT_TRUE(d.seen.empty());
    now += std::chrono::milliseconds(1);
    PumpMessages();
    now += std::chrono::milliseconds(100);
    PumpMessages();
    EXPECT_EQ(d.seen, (std::vector<std::vector<LPARAM>>{{WM_TIMER, 5, 0}, {WM_TIMER, 5, 0}}));
    d.KillTimer(5);
    // After KillTimer even 500 more milliseconds add no WM_TIMER.
    now += std::chrono::milliseconds(500);
    PumpMessages();
    EXPECT_EQ(d.seen.size(), 2u);
    SetMessageClock(nullptr);
}

TEST_F(WindowTest, ControlTimersAvoidTheOverlayIdsAndRestart)
{
    struct Ticking : ProbeControl {
        using ProbeControl::ProbeControl;
        int ticks = 0;
        int OnControlTimer() override { return ++ticks, 1; }
    };
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    auto* c = static_cast<Ticking*>(pm.AddControl(std::make_unique<Ticking>(&d, 9, Rect(0, 0, 10, 10)), 1));
    // SetTimer returns 1 when it starts a timer and 0 when that key already runs; KillTimer
    // returns 1 when it stops one, after which the same key starts again.
    EXPECT_EQ(pm.SetTimer(c, 100, 30), 1);
    EXPECT_EQ(pm.SetTimer(c, 100, 30), 0); // already running
    EXPECT_EQ(pm.KillTimer(c, 100), 1);
    EXPECT_EQ(pm.SetTimer(c, 100, 30), 1); // restarted
    // Many timers: none takes an overlay id.
    for (UINT key = 0; key < 300; ++key) {
        pm.SetTimer(c, 1000 + key, 1000);
    }
    for (UINT reserved : {TIMER_OVERLAY_HOLD, TIMER_OVERLAY_FADE, TIMER_PROGRESS}) {
        d.Deliver(WM_TIMER, reserved);
        EXPECT_EQ(c->ticks, 0) << reserved;
    }
    d.DestroyWindow();
}

TEST_F(WindowTest, PressKeepsTheControlAndDeactivationReleasesIt)
{
    std::vector<std::string> log;
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto* c = d.AddProbe(20, Rect(10, 10, 60, 60), &log);
    auto& pm = d.GetPaintManager();
    d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
    EXPECT_EQ(pm.GetHoverControl(), c);
    // The press returns 1, takes the pointer and gives the control focus.
    EXPECT_EQ(d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20)), 1);
    EXPECT_TRUE(pm.IsPressed());
    EXPECT_EQ(pm.GetFocusControl(), c);
    log.clear();
    // While the button is held, moves outside the window still go to the pressed control with
    // their raw coordinates, logged as "20:move -30,500".
    d.Deliver(WM_MOUSEMOVE, MK_LBUTTON, At(-30, 500)); // out of the window, button held
    d.Deliver(WM_MOUSELEAVE);
    // WM_MOUSELEAVE logs nothing while pressed; losing activation then releases the press and
    // sends the control "up".
    d.Deliver(WM_NCACTIVATE, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"20:move -30,500", "20:up"}));
    EXPECT_EQ(pm.GetHoverControl(), nullptr);
    EXPECT_FALSE(pm.IsPressed());
}

TEST_F(WindowTest, EmptySpotsDragTheWindowControlsNever)
{
    TestDialog d;
    d.watched = {WM_NCLBUTTONDOWN};
    ASSERT_TRUE(d.Open());
    d.AddProbe(20, Rect(10, 10, 60, 60));
    auto& pm = d.GetPaintManager();
    EXPECT_FALSE(pm.IsDragSpot(Point(20, 20)));
    EXPECT_TRUE(pm.IsDragSpot(Point(200, 200)));
    d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
    d.Deliver(WM_LBUTTONUP, 0, At(20, 20));
    EXPECT_TRUE(d.seen.empty());
    d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(200, 200));
    // A press on an empty spot is turned into WM_NCLBUTTONDOWN with HTCAPTION so the window is
    // moved; the press on the control produced none.
    ASSERT_EQ(d.seen.size(), 1u);
    EXPECT_EQ(d.seen[0][1], HTCAPTION);
    // With window dragging off, no spot counts as a drag spot.
    d.EnableWndDrag(0);
    EXPECT_FALSE(pm.IsDragSpot(Point(200, 200)));
}

TEST_F(WindowTest, WheelNotchesReachAScrollableControlHoveredOrNot)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto* list = d.AddProbe(30, Rect(0, 0, 200, 200));
    auto* hovered = d.AddProbe(31, Rect(150, 150, 250, 250));
    list->consumeScroll = 1;
    d.Deliver(WM_MOUSEMOVE, 0, At(160, 160));
    ASSERT_EQ(d.GetPaintManager().GetHoverControl(), hovered);
    const Point screen = d.ClientToScreen(Point(160, 160));
    // Wheel lParam holds screen coordinates, hence ClientToScreen; -2*WHEEL_DELTA counts as two
    // notches and WHEEL_DELTA as one, giving three entries in each control's scrolls.
    d.Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA), At(screen.x, screen.y));
    d.Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), At(screen.x, screen.y));
    // The hover control is asked first and declines; the list takes every notch.
    EXPECT_EQ(hovered->scrolls, (std::vector<std::pair<int, UINT>>{{1, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(list->scrolls, (std::vector<std::pair<int, UINT>>{{1, 1}, {1, 1}, {1, 0}}));
}

TEST_F(WindowTest, TabCyclesThroughFocusableControls)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    ProbeControl* c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = d.AddProbe(40 + i, Rect(i * 50, 0, i * 50 + 40, 40));
        // c[1] is the only control without a tab stop.
        c[i]->SetTabStop(i != 1);
    }
    auto& pm = d.GetPaintManager();
    Message tab{d.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0};
    // From c[3] Tab wraps to c[0], then skips c[1] to c[2]; with Shift held it goes back to c[0],
    // skipping c[1], and wraps to c[3].
    pm.SetFocusControl(c[3]);
    // A return of 1 means PreTranslateMessage consumed the Tab.
    EXPECT_EQ(d.PreTranslateMessage(&tab), 1);
    EXPECT_EQ(pm.GetFocusControl(), c[0]);
    EXPECT_EQ(d.PreTranslateMessage(&tab), 1);
    EXPECT_EQ(pm.GetFocusControl(), c[2]); // c[1] takes no tab stop
    SDL_SetModState(KMOD_LSHIFT);
    EXPECT_EQ(d.PreTranslateMessage(&tab), 1);
    EXPECT_EQ(pm.GetFocusControl(), c[0]);
    EXPECT_EQ(d.PreTranslateMessage(&tab), 1);
    EXPECT_EQ(pm.GetFocusControl(), c[3]);
    EXPECT_EQ(c[3]->IsFocused(), 1);
    EXPECT_EQ(c[0]->IsFocused(), 0);
}

TEST_F(WindowTest, KeysCarryTheModifierCode)
{
    std::vector<std::string> log;
    TestDialog d;
    ASSERT_TRUE(d.Open());
    d.AddProbe(50, Rect(0, 0, 10, 10), &log);
    struct Case {
        SDL_Keymod mods;
        UINT code;
    } cases[] = {{KMOD_NONE, 0}, {KMOD_LSHIFT, 16}, {KMOD_LALT, 18}, {KMOD_LCTRL, 17},
                 {SDL_Keymod(KMOD_LSHIFT | KMOD_LCTRL), 17}, {SDL_Keymod(KMOD_LALT | KMOD_LCTRL), 19}};
    for (const auto& c : cases) {
        log.clear();
        SDL_SetModState(c.mods);
        d.Deliver(WM_KEYDOWN, 'K', 0);
        // 'K' is logged as 75; Ctrl wins over Shift (17 for both), and Alt with Ctrl gives 19.
        EXPECT_EQ(log, (std::vector<std::string>{"50:key 75 " + std::to_string(c.code)}));
    }
}

TEST_F(WindowTest, NotificationsFromDeepInsideArriveWithTheirOwnId)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    struct Page : ProbeControl {
        using ProbeControl::ProbeControl;
        int OnBaseMessage(UINT id, UINT code, UINT w, LPARAM l) override
        {
            // Page forwards its child's notifications to its parent unchanged, so the dialog sees
            // the child's id 61 and not the page's 60.
            return m_parent->OnBaseMessage(id, code, w, l);
        }
    };
    auto* page = d.GetPaintManager().AddControl(std::make_unique<Page>(&d, 60, Rect(0, 0, 100, 100)), 1);
    auto* list = page->AddChild(std::make_unique<ProbeControl>(page, 61, Rect(0, 0, 50, 50)), 1);
    list->SendMessageW(MN_CLICK, 3, 0x55);
    EXPECT_EQ(d.notes, (std::vector<std::vector<LPARAM>>{{61, MN_CLICK, 3, 0x55}}));
    EXPECT_EQ(d.GetControl(61), list);
    // A nested control counts as shown only while its parent is visible.
    EXPECT_EQ(list->IsParentVisible(), 1);
    page->SetVisible(0);
    EXPECT_EQ(list->IsParentVisible(), 0);
}

TEST_F(WindowTest, SkinnedWindowsDropTheSystemFrame)
{
    TestDialog d;
    ASSERT_TRUE(d.Create(HWND{}, L"styled", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, Rect(0, 0, 50, 50)));
    // Create drops WS_CAPTION and WS_THICKFRAME, keeps WS_POPUP and WS_VISIBLE, and adds the clip
    // flags and WS_SKINNED.
    EXPECT_EQ(d.GetStyle(), WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SKINNED);
}

TEST_F(WindowTest, DialogResultsReadBackFromTheirNumbers)
{
    for (DialogResult r : {DialogResult::None, DialogResult::Ok, DialogResult::Cancel, DialogResult::Yes,
                           DialogResult::No})
        EXPECT_EQ(ToDialogResult(ToInt(r)), r);
    // Unknown numbers fall back to None rather than failing.
    for (int unknown : {-1, 3, 5, 8, 1000})
        EXPECT_EQ(ToDialogResult(unknown), DialogResult::None) << unknown;
    // Only 4 selects two buttons; every other value tested, zero and negative included, gives one.
    EXPECT_EQ(ToMessageBoxStyle(4), MessageBoxStyle::TwoButtons);
    for (int other : {0, 1, 3, -4})
        EXPECT_EQ(ToMessageBoxStyle(other), MessageBoxStyle::OneButton) << other;
}

TEST_F(WindowTest, OnlyRegisteredTimerProceduresAreCalled)
{
    auto now = std::chrono::steady_clock::now();
    SetMessageClock([&] { return now; });
    // static lets the capture-free timer lambda below reach the counter; it is reset because a
    // static outlives one run.
    static int calls = 0;
    calls = 0;
    TestDialog d;
    d.watched = {WM_TIMER};
    ASSERT_TRUE(d.Open());
    // Anyone may post a WM_TIMER; a number in lParam is not a procedure to call.
    EXPECT_TRUE(d.PostMessageW(WM_TIMER, 7, LPARAM(0x1234)));
    PumpMessages();
    EXPECT_EQ(calls, 0);
    // The procedure adds 1 for id 7 and 100 for any other id, so calls equal to 1 shows one call
    // for the right timer.
    d.SetTimer(7, 20, [](HWND, UINT, UINT id, DWORD) { calls += id == 7 ? 1 : 100; });
    now += std::chrono::milliseconds(20);
    PumpMessages();
    EXPECT_EQ(calls, 1);
    // The registered procedure's own address, posted for another timer id, is not called either.
    d.SetTimer(8, 1000);
    d.PostMessageW(WM_TIMER, 8, LPARAM(0x1234));
    PumpMessages();
    EXPECT_EQ(calls, 1);
    // seen covers every WM_TIMER that reached the window, and none of them, posted or fired, did.
    EXPECT_TRUE(d.seen.empty()); // timers with a procedure do not reach the window
}

TEST_F(WindowTest, CloseRequestForAGoneWindowDoesNotCloseTheNextOne)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    d.DestroyWindow();
    // The cancel request arrives after the first window is gone, and the join finishes it before
    // the second Open.
    std::thread([&] { d.DoCancel(); }).join(); // too late for the first window
    const HWND second = d.Open();
    ASSERT_TRUE(second);
    PumpMessages();
    // The stale cancel must not close the second window, which then still ends with the OK
    // requested later.
    EXPECT_TRUE(IsWindow(second));
    d.DoOK();
    EXPECT_EQ(d.ShowModal(), IDOK);
}

TEST_F(WindowTest, FactoryKindsBeyondAreaAndControlHandTheControlOver)
{
    // The static registration makes "TestKindProbe" known to the factory by name.
    static const ControlRegistration kind{{L"TestKindProbe",
                                           [](MObject* p, UINT id, Rect r, const wchar_t*, int, int) {
                                               return std::unique_ptr<MControl>(std::make_unique<ProbeControl>(p, id, r));
                                           }}};
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    // With kind 7 the control is created and tied to the manager but listed nowhere, so the caller
    // owns it and resets it at the end.
    std::unique_ptr<MControl> loose(pm.CreateControl(7, &d, L"TestKindProbe", 77, Rect(0, 0, 10, 10), nullptr, 1, 1));
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->GetManager(), &pm);
    EXPECT_EQ(d.GetControl(77), nullptr);
    EXPECT_EQ(pm.GetControls().Count() + pm.GetAreaControls().Count(), 0u);
    // An unregistered class name yields nullptr.
    EXPECT_EQ(pm.CreateControl(7, &d, L"NoSuchClass", 78, Rect(0, 0, 10, 10), nullptr, 1, 1), nullptr);
    loose.reset();
}

TEST_F(WindowTest, PointerRestingSendsOneHoverPerVisit)
{
    auto now = std::chrono::steady_clock::now();
    SetMessageClock([&] { return now; });
    TestDialog d;
    d.watched = {WM_MOUSEHOVER};
    ASSERT_TRUE(d.Open());
    auto rest = [&](int ms) {
        now += std::chrono::milliseconds(ms);
        PumpMessages();
    };
    d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
    // A move at 300 ms restarts the wait, so 300 ms later nothing is heard, and 100 ms after that
    // one WM_MOUSEHOVER arrives carrying that move's MK_SHIFT and position.
    rest(300);
    d.Deliver(WM_MOUSEMOVE, MK_SHIFT, At(25, 22)); // moving on starts the wait again
    rest(300);
    EXPECT_TRUE(d.seen.empty());
    rest(100);
    EXPECT_EQ(d.seen, (std::vector<std::vector<LPARAM>>{{WM_MOUSEHOVER, MK_SHIFT, At(25, 22)}}));
    d.Deliver(WM_MOUSEMOVE, 0, At(30, 30));
    rest(1000);
    EXPECT_EQ(d.seen.size(), 1u); // once until the pointer has left
    // Only after WM_MOUSELEAVE can the next rest send another hover.
    d.Deliver(WM_MOUSELEAVE);
    d.Deliver(WM_MOUSEMOVE, 0, At(40, 40));
    rest(400);
    EXPECT_EQ(d.seen.size(), 2u);
    d.Deliver(WM_MOUSELEAVE);
    d.Deliver(WM_MOUSEMOVE, 0, At(40, 40));
    d.Deliver(WM_MOUSELEAVE); // left before resting: no hover
    rest(1000);
    EXPECT_EQ(d.seen.size(), 2u);
}

TEST_F(WindowTest, ControlCursorGivesWayToTheWindowsWhenThePointerLeavesIt)
{
    RecordingDesktop desktop;
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    auto* link = d.AddProbe(10, Rect(10, 10, 60, 60));
    link->SetCursorEx(L"hand");
    auto* box = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(&d, 20, Rect(100, 100, 300, 300)), 1));
    box->Add(21, Rect(110, 110, 150, 150))->SetCursorEx(L"sizewe");
    // The dialog is the most recent window the recording desktop saw, and its recorded cursor is
    // the one checked.
    RecordingWindow* window = desktop->windows.back();
    struct Step {
        Point at;
        CursorKind cursor;
    } steps[] = {
        {{20, 20}, CursorKind::Hand},      {{80, 80}, CursorKind::Arrow},  {{120, 120}, CursorKind::SizeWE},
        {{200, 200}, CursorKind::Arrow},   {{30, 30}, CursorKind::Hand},
    };
    for (const auto& s : steps) {
        d.Deliver(WM_MOUSEMOVE, 0, At(s.at.x, s.at.y));
        EXPECT_EQ(window->cursor, s.cursor) << s.at.x << "," << s.at.y;
    }
    d.Deliver(WM_MOUSELEAVE);
    EXPECT_EQ(window->cursor, CursorKind::Arrow);
    d.DestroyWindow();
}

TEST_F(WindowTest, MessagesToAGoneWindowFindNobody)
{
    TestDialog d;
    d.watched = {kPing};
    ASSERT_TRUE(d.Open());
    const HWND h = d.GetSafeHwnd();
    // Answered on the window thread while another thread waits for the answer.
    std::atomic<LRESULT> answer{-1};
    // The sending thread blocks until the window thread answers, so this thread pumps until the
    // answer is set; WM_ERASEBKGND is answered with 1.
    std::thread sender([&] { answer = Lumo::SendMessageW(h, WM_ERASEBKGND, 0, 0); });
    while (answer == -1)
        PumpMessages();
    sender.join();
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(d.PostMessageW(kPing, 1));
    d.DestroyWindow();
    PumpMessages();
    // The ping posted before DestroyWindow is dropped with the window, so nothing reaches
    // OnWindowMessage.
    EXPECT_TRUE(d.seen.empty()); // what was queued for the window went with it
    // After destruction, a post to the old handle fails, a send from another thread returns 0, and
    // the member PostMessageW returns 0.
    EXPECT_FALSE(Lumo::PostMessageW(h, kPing, 2, 0));
    LRESULT late = -1;
    std::thread([&] { late = Lumo::SendMessageW(h, WM_ERASEBKGND, 0, 0); }).join();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(d.PostMessageW(kPing, 3), 0);
}

TEST_F(WindowTest, MTimerKeepsItsEntriesAndCallsApplicationTimersByName)
{
    struct Ticker : MTimer {
        // The test waits by yielding, never pumping, so the named callbacks arrive on another
        // thread, and the mutex guards named against the reads below.
        std::mutex lock;
        std::vector<std::wstring> named; // names heard through the application callback
        std::atomic<int> ticks{0};
        void OnMTimer(UINT) override { ++ticks; }
        void OnMTimer(UINT, const std::wstring& name) override
        {
            std::lock_guard g(lock);
            named.push_back(name);
        }
    } t;
    // Both timers take 5 ms; the third argument 1 marks "app" as an application timer, whose ticks
    // come through the named overload.
    const UINT plain = t.SetTimer(5, L"plain", 0);
    const UINT app = t.SetTimer(5, L"app", 1);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(app, plain);
    EXPECT_EQ(MTimer::GetFSTimer(app), &t);
    EXPECT_TRUE(t.GetTimerIsRun(L"plain"));
    EXPECT_TRUE(t.IsAppTimer(app));
    EXPECT_FALSE(t.IsAppTimer(plain));
    EXPECT_EQ(t.GetTimerName(app), L"app");
    EXPECT_EQ(t.GetTimerName(9999), L"");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto heard = [&] {
        std::lock_guard g(t.lock);
        return t.named.size() >= 3;
    };
    while (!heard() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    {
        std::lock_guard g(t.lock);
        ASSERT_GE(t.named.size(), 3u);
        // Every recorded name is "app", so the plain timer never used the named callback.
        EXPECT_EQ(std::count(t.named.begin(), t.named.end(), L"app"), long(t.named.size()));
    }
    EXPECT_EQ(t.KillTimer(L"plain"), 1);
    EXPECT_FALSE(t.GetTimerIsRun(plain));
    // After these kills GetFSTimer no longer maps the app id to t.
    EXPECT_EQ(t.KillTimer(app), 0);
    EXPECT_EQ(MTimer::GetFSTimer(app), nullptr);
}

// While nothing animates the tick sleeps; a redraw request wakes it.
TEST_F(WindowTest, AnimationTickPausesWhileNothingAnimatesAndWakesOnAChange)
{
    struct Animation : ProbeControl {
        using ProbeControl::ProbeControl;
        // The counters are atomic because the tick runs off the test thread while waitFor reads
        // them.
        std::atomic<int> ticks{0};
        std::atomic<int> framesLeft{0};
        int OnControlTimer() override
        {
            ++ticks;
            // Each tick returns 1 while frames remain and 0 otherwise; after
            // kQuietTicksBeforePause returns of 0 the manager pauses the tick.
            return framesLeft > 0 ? (--framesLeft, 1) : 0;
        }
    };
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    auto owned = std::make_unique<Animation>(&d, 1, Rect(0, 0, 10, 10));
    // A control is ticked only once SetRunTimer(1) marks it running and AddMTimer lists it.
    owned->SetRunTimer(1);
    auto* animation = static_cast<Animation*>(pm.AddControl(std::move(owned), 1));
    animation->AddMTimer();
    ASSERT_NE(d.SetMTimer(10), 0u);
    auto waitFor = [](auto done) {
        // Polling stops after 30 seconds, so a tick that never pauses fails the test instead of
        // hanging it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return pm.IsMTimerPaused(); }));
    const int asleep = animation->ticks;
    EXPECT_GE(asleep, PaintManager::kQuietTicksBeforePause);
    animation->framesLeft = 40; // a change nobody announces leaves it asleep
    EXPECT_TRUE(pm.IsMTimerPaused());
    // The control asks to be redrawn: the tick runs its 40 frames and then the quiet ones.
    animation->UpdateControl(1);
    ASSERT_TRUE(waitFor([&] { return animation->framesLeft == 0 && pm.IsMTimerPaused(); }));
    // After the wake the tick runs at least the 40 frames plus another quiet run before pausing
    // again.
    EXPECT_GE(animation->ticks, asleep + 40 + PaintManager::kQuietTicksBeforePause);
    pm.KillMTimer();
    d.DestroyWindow();
}

TEST_F(WindowTest, AnimationTickReachesRunningControlsWhoseOwnersAreAllVisible)
{
    struct Ticking : ProbeControl {
        using ProbeControl::ProbeControl;
        std::atomic<int> ticks{0};
        int OnControlTimer() override { return ++ticks, 1; }
    };
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    auto add = [&](MObject* owner, UINT id, int run) {
        std::unique_ptr<Ticking> c = std::make_unique<Ticking>(owner, id, Rect(0, 0, 10, 10));
        c->SetRunTimer(run);
        return c;
    };
    auto* running = static_cast<Ticking*>(pm.AddControl(add(&d, 1, 1), 1));
    auto* idle = static_cast<Ticking*>(pm.AddControl(add(&d, 2, 0), 1));
    auto* hidden = static_cast<Ticking*>(pm.AddControl(add(&d, 3, 1), 1));
    // hidden is invisible itself, inShut sits in an invisible Box and idle has run 0; with running
    // as the only control ticked, the three must stay at zero ticks.
    hidden->SetVisible(0);
    auto* shut = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(&d, 4, Rect(0, 0, 50, 50)), 1));
    auto* inShut = static_cast<Ticking*>(shut->AddChild(add(shut, 5, 1), 1));
    shut->SetVisible(0);
    for (MControl* c : {static_cast<MControl*>(running), static_cast<MControl*>(idle),
                        static_cast<MControl*>(hidden), static_cast<MControl*>(inShut)})
        c->AddMTimer();
    // A second AddMTimer for the same control does not list it twice.
    running->AddMTimer(); // once listed is enough
    ASSERT_NE(d.SetMTimer(10), 0u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running->ticks < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    pm.KillMTimer();
    EXPECT_GE(running->ticks, 3);
    EXPECT_EQ(idle->ticks + hidden->ticks + inShut->ticks, 0);
    // Taken off the list, a control hears no more ticks while another one does.
    pm.DeleteFSTimer(running);
    auto* witness = static_cast<Ticking*>(pm.AddControl(add(&d, 6, 1), 1));
    witness->AddMTimer();
    const int before = running->ticks;
    ASSERT_NE(d.SetMTimer(10), 0u);
    while (witness->ticks < 3 && std::chrono::steady_clock::now() < until + std::chrono::seconds(10))
        std::this_thread::yield();
    pm.KillMTimer();
    EXPECT_GE(witness->ticks, 3);
    EXPECT_EQ(running->ticks, before);
}
