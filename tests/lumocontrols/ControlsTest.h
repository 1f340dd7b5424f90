#pragma once
#include "TestDialog.h"

#include "lumo/MessageLoop.h"
#include "lumo/MPanel.h"
#include "lumo/Notifications.h"

#include <gtest/gtest.h>

namespace LumoTest {

// A window of its own per test, fed with window messages as the desktop would send them.
struct ControlsTest : ::testing::Test {
    TestDialog d;

    void SetUp() override { ASSERT_TRUE(d.Open()); }
    void TearDown() override
    {
        d.DestroyWindow();
        PumpMessages();
        Message m;
        while (PeekMessageW(m)) {
        }
    }

    template <class T>
    T* Make(const wchar_t* className, UINT id, Rect rect, const wchar_t* title = nullptr, int visible = 1,
            int enabled = 1)
    {
        auto* c = dynamic_cast<T*>(d.CreateControl(className, id, rect, title, visible, enabled));
        EXPECT_NE(c, nullptr) << "no control made for the class name";
        return c;
    }
    template <class T>
    static T* MakeIn(MPanel* panel, const wchar_t* className, UINT id, Rect rect, const wchar_t* title = nullptr)
    {
        auto* c = dynamic_cast<T*>(panel->CreateControl(className, id, rect, title));
        EXPECT_NE(c, nullptr);
        return c;
    }

    void Move(Point p) { d.Deliver(WM_MOUSEMOVE, 0, At(p.x, p.y)); }
    void Down(Point p) { d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y)); }
    void Up(Point p) { d.Deliver(WM_LBUTTONUP, 0, At(p.x, p.y)); }
    void Click(Point p)
    {
        Move(p);
        Down(p);
        Up(p);
    }
    // Wheel notches over a client point: positive away from the user, negative towards.
    void Wheel(Point p, int notches)
    {
        Move(p);
        const Point screen = d.ClientToScreen(p);
        d.Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA), At(screen.x, screen.y));
    }
    // The notifications with a code, as {id, wParam, lParam}.
    std::vector<std::vector<LPARAM>> Notes(UINT code) const
    {
        std::vector<std::vector<LPARAM>> out;
        for (const auto& n : d.notes)
            if (UINT(n[1]) == code)
                out.push_back({n[0], n[2], n[3]});
        return out;
    }
};

} // namespace LumoTest
