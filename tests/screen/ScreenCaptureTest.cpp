#include "lighting/ScreenLight.h"
#include "platform/screen/ScreenCapture.h"

#include <gtest/gtest.h>

#include "screen/VirtualScreen.h" // after gtest: X11's macros clash with gtest's names

#include <thread>
#include <vector>

using namespace keystead::lighting;
using screentest::VirtualScreen;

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
