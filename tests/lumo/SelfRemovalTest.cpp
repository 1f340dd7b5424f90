// Handlers that remove their own control or close and delete their window, as menus,
// in-place edits and drop-downs do. Run under the sanitizers of the test command, a route
// that touches the freed control or window afterwards fails here.
#include "TestDialog.h"

#include "lumo/MTimer.h"
#include "lumo/MessageLoop.h"
#include "lumo/Notifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace Lumo;
using namespace LumoTest;

namespace {

// A control whose hooks run what the test hands them. The action is copied before it
// runs: it may delete the control and with it the stored action.
class Acting : public ProbeControl {
public:
    using ProbeControl::ProbeControl;
    using Action = std::function<void(Acting&)>;
    Action onKey, onMove, onDown, onUp, onTimer;

    int OnControlKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        return Run(onKey) ? 0 : ProbeControl::OnControlKeyDown(key, repeat, flags);
    }
    int OnControlMouseMove(UINT flags, Point pt) override
    {
        return Run(onMove) ? 1 : ProbeControl::OnControlMouseMove(flags, pt);
    }
    int OnControlLButtonDown(UINT flags, Point pt) override
    {
        return Run(onDown) ? 1 : ProbeControl::OnControlLButtonDown(flags, pt);
    }
    int OnControlLButtonUp(UINT flags, Point pt) override
    {
        return Run(onUp) ? 1 : ProbeControl::OnControlLButtonUp(flags, pt);
    }
    int OnControlTimer() override { return Run(onTimer) ? 1 : 0; }

    // Removes this control from whoever owns it.
    void RemoveSelf() { GetManager()->RemoveControl(this); }

private:
    // True when an action ran; the control may be gone then.
    bool Run(const Action& action)
    {
        if (!action)
            return false;
        Action copy = action;
        copy(*this);
        return true;
    }
};

// A dialog on the heap that deletes itself once its window is gone, as menus do.
class SelfDeletingDialog : public TestDialog {
public:
    explicit SelfDeletingDialog(bool& deleted) : m_deleted(deleted) {}
    ~SelfDeletingDialog() override { m_deleted = true; }
    int PostNcDestroy() override
    {
        delete this;
        return 0;
    }

private:
    bool& m_deleted;
};

struct SelfRemovalTest : ::testing::Test {
    void TearDown() override
    {
        SetMessageClock(nullptr);
        PumpMessages();
    }
    // The notification codes a dialog heard from a control.
    static std::vector<LPARAM> CodesFrom(const TestDialog& d, UINT id)
    {
        std::vector<LPARAM> codes;
        for (const auto& n : d.notes)
            if (n[0] == LPARAM(id))
                codes.push_back(n[1]);
        return codes;
    }
};

} // namespace

TEST_F(SelfRemovalTest, KeyHandlerRemovesItsOwnControl)
{
    struct Case {
        const char* where;
        bool nested;
        bool hovered;
    } cases[] = {{"hover control", false, true}, {"focused nested child", true, false}, {"nested hot child", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<std::string> log;
        TestDialog d;
        ASSERT_TRUE(d.Open());
        auto& pm = d.GetPaintManager();
        Acting* target = nullptr;
        if (c.nested) {
            auto* box = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(&d, 10, Rect(0, 0, 200, 200), &log), 1));
            target = box->Add<Acting>(11, Rect(10, 10, 60, 60), &log);
            // A child the freed control would walk.
            target->AddChild(std::make_unique<Acting>(target, 12, Rect(10, 10, 30, 30), &log), 1);
        } else {
            target = static_cast<Acting*>(pm.AddControl(std::make_unique<Acting>(&d, 11, Rect(10, 10, 60, 60), &log), 1));
        }
        auto* other = d.AddProbe(20, Rect(300, 0, 350, 50), &log);
        target->onKey = [](Acting& self) { self.RemoveSelf(); };
        if (c.hovered)
            d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
        else
            pm.SetFocusControl(target);
        log.clear();

        d.Deliver(WM_KEYDOWN, 'A');
        EXPECT_EQ(d.GetControl(11), nullptr);
        EXPECT_EQ(d.GetControl(12), nullptr);
        EXPECT_NE(pm.GetHoverControl(), target);
        EXPECT_EQ(pm.GetFocusControl(), nullptr);
        // The removed control notifies nobody afterwards; the window goes on working.
        EXPECT_TRUE(CodesFrom(d, 11).empty());
        d.Deliver(WM_KEYDOWN, 'B');
        d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
        d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
        d.Deliver(WM_LBUTTONUP, 0, At(20, 20));
        EXPECT_NE(std::find(log.begin(), log.end(), "20:key 66 0"), log.end());
        EXPECT_EQ(d.GetControl(20), other);
    }
}

TEST_F(SelfRemovalTest, MoveHandlerRemovesItsOwnControl)
{
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "top level");
        TestDialog d;
        ASSERT_TRUE(d.Open());
        auto& pm = d.GetPaintManager();
        Box* box = nullptr;
        Acting* target = nullptr;
        if (nested) {
            box = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(&d, 10, Rect(0, 0, 200, 200)), 1));
            target = box->Add<Acting>(11, Rect(10, 10, 60, 60));
        } else {
            target = static_cast<Acting*>(pm.AddControl(std::make_unique<Acting>(&d, 11, Rect(10, 10, 60, 60)), 1));
        }
        target->onMove = [](Acting& self) { self.RemoveSelf(); };

        d.Deliver(WM_MOUSEMOVE, 0, At(20, 20));
        EXPECT_EQ(d.GetControl(11), nullptr);
        if (nested) {
            EXPECT_EQ(box->GetHotChild(), nullptr);
            EXPECT_EQ(pm.GetHoverControl(), box);
        } else {
            EXPECT_EQ(pm.GetHoverControl(), nullptr);
        }
        // The next moves, a press and a leave find nothing stale.
        d.Deliver(WM_MOUSEMOVE, 0, At(21, 21));
        d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(21, 21));
        d.Deliver(WM_LBUTTONUP, 0, At(21, 21));
        d.Deliver(WM_MOUSELEAVE);
    }
}

TEST_F(SelfRemovalTest, ClickThatClosesAndDeletesTheWindow)
{
    // The menu pattern: an item's press or release destroys the window, and the dialog
    // deletes itself in PostNcDestroy while the routing is still on the stack.
    struct Case {
        const char* when;
        bool onDown;
        bool nested;
    } cases[] = {{"button-down", true, false}, {"button-up", false, false}, {"nested button-up", false, true},
                 {"nested button-down", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        bool deleted = false;
        auto* d = new SelfDeletingDialog(deleted);
        ASSERT_TRUE(d->Open());
        const HWND h = d->GetSafeHwnd();
        auto& pm = d->GetPaintManager();
        Acting* item = nullptr;
        if (c.nested) {
            auto* menu = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(d, 10, Rect(0, 0, 200, 200)), 1));
            item = menu->Add<Acting>(11, Rect(10, 10, 60, 60));
        } else {
            item = static_cast<Acting*>(pm.AddControl(std::make_unique<Acting>(d, 11, Rect(10, 10, 60, 60)), 1));
        }
        (c.onDown ? item->onDown : item->onUp) = [d](Acting&) { d->DestroyWindow(); };

        Lumo::SendMessageW(h, WM_MOUSEMOVE, 0, At(20, 20));
        Lumo::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
        Lumo::SendMessageW(h, WM_LBUTTONUP, 0, At(20, 20));
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(IsWindow(h));
        PumpMessages();
    }
}

TEST_F(SelfRemovalTest, KeyThatClosesAndDeletesTheWindow)
{
    bool deleted = false;
    auto* d = new SelfDeletingDialog(deleted);
    ASSERT_TRUE(d->Open());
    const HWND h = d->GetSafeHwnd();
    auto& pm = d->GetPaintManager();
    auto* box = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(d, 10, Rect(0, 0, 200, 200)), 1));
    auto* edit = box->Add<Acting>(11, Rect(10, 10, 60, 60));
    box->Add<Acting>(12, Rect(70, 10, 90, 60));
    edit->onKey = [d](Acting&) { d->DestroyWindow(); };
    pm.SetFocusControl(edit);
    Lumo::SendMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(SelfRemovalTest, ControlTimerRemovesItsControl)
{
    auto now = std::chrono::steady_clock::now();
    SetMessageClock([&] { return now; });
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    // A container that goes on to tick its children if it survives its own tick.
    auto* doomed = static_cast<Box*>(pm.AddControl(std::make_unique<Box>(&d, 10, Rect(0, 0, 100, 100)), 1));
    auto* child = doomed->Add<Acting>(11, Rect(0, 0, 10, 10));
    child->SetRunTimer(1);
    int childTicks = 0;
    child->onTimer = [&](Acting&) { ++childTicks; };
    auto* remover = doomed->Add<Acting>(12, Rect(20, 0, 30, 10));
    remover->SetRunTimer(1);
    remover->onTimer = [&](Acting&) { pm.RemoveControl(doomed); };
    auto* survivor = static_cast<Acting*>(pm.AddControl(std::make_unique<Acting>(&d, 20, Rect(200, 0, 210, 10)), 1));
    int survivorTicks = 0;
    survivor->onTimer = [&](Acting&) { ++survivorTicks; };
    // The doomed container's tick walks its children; the removing child is second.
    ASSERT_EQ(pm.SetTimer(doomed, 1, 10), 1);
    ASSERT_EQ(pm.SetTimer(survivor, 1, 10), 1);

    now += std::chrono::milliseconds(10);
    PumpMessages();
    EXPECT_EQ(d.GetControl(10), nullptr);
    EXPECT_EQ(childTicks, 1);
    now += std::chrono::milliseconds(10);
    PumpMessages();
    now += std::chrono::milliseconds(10);
    PumpMessages();
    EXPECT_EQ(childTicks, 1);    // gone with its container
    EXPECT_EQ(survivorTicks, 3); // the other control's timer runs on
}

TEST_F(SelfRemovalTest, StoppingTimersWhileTheTickThreadWaits)
{
    // Each stop erases the entry the tick thread is waiting on.
    struct Ticker : MTimer {
        using MTimer::OnMTimer;
        std::atomic<int> ticks{0};
        void OnMTimer(UINT) override { ++ticks; }
    } ticker;
    for (int i = 0; i < 20; ++i) {
        const UINT slow = ticker.SetTimer(1000, L"slow", 0);
        const UINT fast = ticker.SetTimer(1, L"fast", 0);
        ASSERT_NE(slow, 0u);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const int before = ticker.ticks;
        while (ticker.ticks == before && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ticker.KillTimer(slow);
        ticker.KillTimer(fast);
    }
    EXPECT_GE(ticker.ticks, 20);
}
