#pragma once
// A virtual X screen of 1920 × 1080 of the test's own (Xvfb), painted with known colours.
// Include after gtest: X11's macros (None, Bool) clash with gtest's names.
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <unistd.h>

namespace screentest {

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;

// A virtual X screen of 1920 × 1080 of the test's own, made the test's $DISPLAY.
class VirtualScreen {
public:
    VirtualScreen()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = testenv::SpawnChild({"Xvfb", "-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                                       "-nolisten", "tcp", "-noreset", "-displayfd", "1"},
            fds[1], true);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            m_display.emplace("DISPLAY", ":" + number);
    }
    ~VirtualScreen()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            testenv::WaitForExit(m_pid);
        }
    }
    bool Ready() const { return m_display.has_value(); }

    // Fills the root window with 18 × 6 cells, each of its own colour (ColourOf).
    static void PaintCells()
    {
        Display* d = XOpenDisplay(nullptr);
        ASSERT_NE(d, nullptr);
        const Window root = DefaultRootWindow(d);
        GC gc = XCreateGC(d, root, 0, nullptr);
        for (int c = 0; c < 18; ++c)
            for (int r = 0; r < 6; ++r) {
                const std::uint32_t rgb = ColourOf(c, r);
                XSetForeground(d, gc, (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
                const int x0 = c * kWidth / 18;
                const int x1 = (c + 1) * kWidth / 18;
                XFillRectangle(d, root, gc, x0, r * 180, unsigned(x1 - x0), 180);
            }
        XFreeGC(d, gc);
        XSync(d, False);
        XCloseDisplay(d);
    }
    // COLORREF of cell (c, r).
    static std::uint32_t ColourOf(int c, int r)
    {
        return std::uint32_t(10 + c * 13) | std::uint32_t(20 + r * 40) << 8 | std::uint32_t((c * 7 + r * 31) % 256) << 16;
    }

private:
    pid_t m_pid = -1;
    std::optional<testenv::ScopedEnv> m_display;
};

} // namespace screentest
