#include "lighting/ScreenLight.h"
#include "platform/screen/ScreenCapture.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after gtest: its macros (None, Bool) clash with gtest's names

#include <csignal>
#include <optional>
#include <thread>
#include <vector>
#include <string>
#include <unistd.h>

using namespace keystead::lighting;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A virtual X screen of 1920 × 1080 of the test's own, made the test's $DISPLAY.
class VirtualScreen {
public:
    VirtualScreen()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = testenv::SpawnChild({"Xvfb", "-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                                       "-nolisten", "tcp", "-noreset", "-displayfd", "1"},
            fds[1], true);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_.emplace("DISPLAY", ":" + number);
    }
    ~VirtualScreen()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            testenv::WaitForExit(pid_);
        }
    }
    bool Ready() const { return display_.has_value(); }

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
    pid_t pid_ = -1;
    std::optional<testenv::ScopedEnv> display_;
};

} // namespace

TEST(ScreenCapture, EveryCellOfTheScreenReachesItsKey)
{
    VirtualScreen screen;
    if (!screen.Ready())
        GTEST_SKIP() << "Xvfb not available";
    VirtualScreen::PaintCells();
    auto capture = platform::OpenX11ScreenCapture();
    ASSERT_NE(capture, nullptr);
    ScreenLight light(capture.get());
    light.Start(21, 8); // 3 columns and 2 rows beyond the 18 × 6 grid
    ASSERT_TRUE(light.CaptureOnce());
    for (int c = 0; c < 18; ++c)
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(light.Cell(c, r), VirtualScreen::ColourOf(c, r)) << c << "," << r;
    // Cells beyond the grid repeat the last readable colour of the pass.
    EXPECT_EQ(light.Cell(3, 7), VirtualScreen::ColourOf(3, 5));
    EXPECT_EQ(light.Cell(20, 0), VirtualScreen::ColourOf(17, 5));
    EXPECT_EQ(light.Cell(40, 0), 0u);

    // Shown: the thread captures on its own, at the worker's pace.
    light.SetActive(true);
    const std::uint64_t before = light.Passes();
    while (light.Passes() < before + 3)
        std::this_thread::yield();
    light.SetActive(false);
    light.Stop();
}

TEST(ScreenCapture, WithoutADisplayThereIsNoCapture)
{
    testenv::ScopedEnv display("DISPLAY", ":987");
    EXPECT_EQ(platform::OpenX11ScreenCapture(), nullptr);
    ScreenLight light(nullptr);
    light.Start(18, 6);
    EXPECT_FALSE(light.CaptureOnce());
    EXPECT_EQ(light.Cell(0, 0), 0u);
}

TEST(ScreenCapture, ReductionAveragesEachCell)
{
    // A 36 × 12 image: each 2 × 2 block is one cell, striped white and black: about half grey.
    std::vector<std::uint32_t> pixels(36 * 12, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 36; x += 2)
            pixels[y * 36 + x] = 0xFFFFFF;
    platform::ScreenGrid grid{};
    platform::ReduceScreen(pixels.data(), 36, 12, 36, grid);
    for (std::uint32_t cell : grid)
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(cell >> shift & 0xFF), 0x7F, 12);
}
