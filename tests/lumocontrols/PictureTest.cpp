// Animated pictures, areas and texts.
#include "ControlsTest.h"

#include "lumo/CArea.h"
#include "lumo/Manager.h"
#include "lumo/MPicture.h"
#include "lumo/MText.h"

using namespace Lumo;
using namespace LumoTest;

namespace {
using PictureTest = ControlsTest;

// Points the skin folder at the program's first theme for one scope and clears the setting again
// when the scope ends, so later tests don't load images from it.
struct ProgramSkins {
    // The leading L"" makes the concatenated literal a wide string, even though the macro's text
    // is plain.
    ProgramSkins() { Manager::SetSkinFolder(L"" KEYSTEAD_PROGRAM_DIR "/skins/theme1/"); }
    ~ProgramSkins() { Manager::SetSkinFolder(L""); }
};
} // namespace

TEST_F(PictureTest, GifAdvancesEveryFifthTickAndWraps)
{
    ProgramSkins skins;
    auto* gif = Make<CGifPicture>(L"CGifPicture", 5, Rect(0, 0, 50, 50));
    ASSERT_EQ(gif->SetImage(L"loading.gif", 1), 1);
    const int frames = gif->GetFrameCount();
    ASSERT_GE(frames, 2);
    // Starting at the last frame shows the wrap: with 5 frames the picture sits on frame 4 for
    // ticks 1 to 4, and tick 5 moves it on to frame 0.
    EXPECT_EQ(gif->SetRunState(1, frames - 1), 1);
    for (int tick = 1; tick <= 4; ++tick)
        gif->OnTimer();
    EXPECT_EQ(gif->GetCurrentFrame(), frames - 1);
    gif->OnTimer();
    EXPECT_EQ(gif->GetCurrentFrame(), 0);

    TempSkins still;
    still.Png("still.png", 8, 8, [](cairo_t* cr) { Fill(cr, 0, 0, 8, 8, 0xFF808080); });
    auto* picture = Make<CGifPicture>(L"CGifPicture", 6, Rect(0, 0, 50, 50));
    ASSERT_EQ(picture->SetImage(L"still.png", 1), 1);
    // A single-frame image won't run: SetRunState returns 0 and IsRunning stays 0.
    EXPECT_EQ(picture->SetRunState(1, 0), 0);
    EXPECT_EQ(picture->IsRunning(), 0);
}

TEST_F(PictureTest, AreaFramesAndRamps)
{
    auto* framed = Make<CArea>(L"CArea", 5, Rect(10, 10, 60, 40));
    framed->SetTransparent(0, 0, RGB(0, 0, 200));
    framed->SetFrame(3, 0xFFFF0000);
    auto* ramp = Make<CArea>(L"CArea", 6, Rect(100, 10, 150, 110));
    ramp->SetTransparent(100, 0, RGB(255, 255, 255));
    // The picture is drawn into the back buffer only by this call, so it must come before any
    // Pixel read.
    d.GetPaintManager().Compose(d.GetPaintManager().GetClientRect());
    const Canvas& c = *d.GetPaintManager().GetBackBuffer();
    EXPECT_EQ(Pixel(c, 10, 10) & 0xFFFFFF, 0xFF0000u) << "the frame is one pixel wide";
    // COLORREF keeps blue in its high byte and the canvas pixel keeps it in its low byte, so
    // RGB(0, 0, 200) reads back as 0x0000C8.
    EXPECT_EQ(Pixel(c, 11, 11) & 0xFFFFFF, 0x0000C8u);
    // Opaque white at the top fading to the background at the bottom.
    EXPECT_GE(Pixel(c, 120, 10) & 0xFF, 0xF8u);
    EXPECT_LT(Pixel(c, 120, 109) & 0xFF, 0x30u);
}

TEST_F(PictureTest, PictureModesPlaceTheImage)
{
    TempSkins skins;
    skins.Png("dot.png", 10, 10, [](cairo_t* cr) { Fill(cr, 0, 0, 10, 10, 0xFF00FF00); });
    auto* pic = Make<MPicture>(L"MPicture", 5, Rect(0, 0, 40, 40));
    ASSERT_EQ(pic->SetImage(L"dot.png", 1), 1);
    pic->SetAlignment(DT_RIGHT, DT_BOTTOM);
    auto& pm = d.GetPaintManager();
    pm.Compose(pm.GetClientRect());
    // The 10-pixel dot aligned right and bottom in a 40-pixel box covers 30..40, so (35, 35) is
    // green and (5, 5) is not.
    EXPECT_EQ(Pixel(*pm.GetBackBuffer(), 35, 35) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(Pixel(*pm.GetBackBuffer(), 5, 5) & 0xFFFFFF, 0x00FF00u);
    pic->SetShowMode(SHOW_MODE_STRETCH, 0);
    pm.Compose(pm.GetClientRect());
    // Stretched to the whole 40 by 40 box, the dot reaches (5, 5) too.
    EXPECT_EQ(Pixel(*pm.GetBackBuffer(), 5, 5) & 0xFFFFFF, 0x00FF00u);
    // A failed load leaves the picture empty.
    EXPECT_EQ(pic->SetImage(L"missing.png", 1), 0);
    EXPECT_EQ(pic->GetPicture(), nullptr);
}

TEST_F(PictureTest, TextMeasuresItsWrappedHeight)
{
    auto* text = Make<MText>(L"MText", 5, Rect(0, 0, 80, 20), L"one two three four five six seven");
    // A text is disabled when it is made.
    EXPECT_EQ(text->IsEnabled(), 0);
    const int oneLine = text->GetVirtualHeight();
    text->EnableMultiLine(1);
    // At 80 pixels wide, the seven words wrap to more than two lines.
    EXPECT_GT(text->GetVirtualHeight(), 2 * oneLine);
}
