/*
 * Rendering tests for the paint layer: nine-grid image stretching, state strips in skin images,
 * dialog back buffers showing background and control states, selective rebuilds of overlapping
 * controls, alpha in layered windows, overlay message and progress animations driven by window
 * timers, text layout and its robustness, GIF decoding, and clip guards on a Canvas. Skin images
 * are written as PNG files through the TempSkins fixture member and drawn with cairo; results are
 * read back pixel by pixel as ARGB. Dialog tests drive a TestDialog by delivering window messages
 * and pumping the message loop, and TearDown pumps and drains the queue so nothing reaches the
 * next test.
 */
#include "TestDialog.h"

#include "lumo/Image.h"
#include "lumo/MessageLoop.h"
#include "lumo/Overlay.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace Lumo;
using namespace LumoTest;

namespace {

// All colours are fully opaque ARGB, so a pixel of 0 in a check means nothing was drawn there.
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr ARGB kYellow = 0xFFFFFF00, kCyan = 0xFF00FFFF, kMagenta = 0xFFFF00FF, kGrey = 0xFF808080;

// 30 x 30: 10-pixel corners, edges and centre each in a colour of their own.
void NineColours(cairo_t* cr, double ox = 0)
{
    // Row-major cells: corners red, green, blue and white, edges yellow, cyan, grey and an unnamed
    // colour, centre magenta; ox shifts the whole grid to the right.
    const ARGB cells[3][3] = {{kRed, kYellow, kGreen}, {kCyan, kMagenta, kGrey}, {kBlue, 0xFF804000, kWhite}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Fill(cr, ox + c * 10, r * 10, 10, 10, cells[r][c]);
}

struct PaintTest : ::testing::Test {
    TempSkins skins;
    void TearDown() override
    {
        // Pending work is pumped first, then anything still queued is discarded.
        PumpMessages();
        Message m;
        while (PeekMessageW(m)) {
        }
    }
    // Invalidates the whole dialog and pumps so the paint has run before the caller reads the back
    // buffer.
    static void Repaint(TestDialog& d)
    {
        d.Invalidate();
        PumpMessages();
    }
};

} // namespace

TEST_F(PaintTest, NineGridKeepsCornersAndStretchesTheRest)
{
    skins.Png("nine.png", 30, 30, [](cairo_t* cr) { NineColours(cr); });
    auto image = Image::LoadFromFile(std::wstring(skins.Dir().begin(), skins.Dir().end()) + L"/nine.png");
    ASSERT_TRUE(image);
    auto dc = Canvas::Create(120, 90);
    // The 30 x 30 source with 10-pixel corners goes to a 100 x 80 destination at (10,5): corners
    // stay 10 x 10 (red covers 10..19 by 5..14), edges stretch along one axis and the centre along
    // both.
    MRender::DrawImageFrame(*dc, image->Frame(), Rect(10, 5, 110, 85), 0, 0, 30, 30, 10);
    struct Probe {
        int x, y;
        ARGB color;
    } probes[] = {
        {10, 5, kRed},     {19, 14, kRed},  {101, 6, kGreen},    {12, 83, kBlue},  {108, 83, kWhite},
        {60, 8, kYellow},  {13, 45, kCyan}, {60, 45, kMagenta},  {106, 45, kGrey}, {60, 82, 0xFF804000},
        {5, 5, 0},         {115, 45, 0}, // outside the destination nothing is drawn
    };
    for (const auto& p : probes)
        EXPECT_EQ(Pixel(*dc, p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(PaintTest, StateStripsTakeTheFrameCountOfTheFirstLoad)
{
    const ARGB frames[4] = {kRed, kGreen, kBlue, kGrey};
    skins.Png("btn.png", 80, 20, [&](cairo_t* cr) {
        for (int i = 0; i < 4; ++i)
            Fill(cr, i * 20, 0, 20, 20, frames[i]);
    });
    TestDialog d;
    ASSERT_TRUE(d.Open());
    auto& pm = d.GetPaintManager();
    // The first load splits the 80-pixel strip into 4 frames of 20; a later request for 2 frames
    // returns the same cached entry and keeps width 20, while a missing file returns nullptr.
    const ImgResInfo* first = pm.AddImgResInfo(L"btn.png", 4);
    const ImgResInfo* second = pm.AddImgResInfo(L"btn.png", 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->frameWidth, 20);
    EXPECT_EQ(pm.AddImgResInfo(L"missing.png", 4), nullptr);

    // Each state frame stretched as a nine-grid over a 100 x 40 button.
    auto dc = Canvas::Create(100, 40);
    for (int state = 0; state < 4; ++state) {
        // Frame n starts at x = n * 20; each frame is solid, so both the centre (50,20) and the
        // far corner (99,39) take the frame's colour.
        MRender::DrawImageFrame(*dc, first->image->Frame(), Rect(0, 0, 100, 40), state * first->frameWidth, 0,
                                first->frameWidth, first->height, 5);
        EXPECT_EQ(Pixel(*dc, 50, 20), frames[state]) << state;
        EXPECT_EQ(Pixel(*dc, 99, 39), frames[state]) << state;
    }
}

TEST_F(PaintTest, SetImageNeedsAWindowAndKeepsTheOldImageOnFailure)
{
    skins.Png("a.png", 40, 10, [](cairo_t* cr) { Fill(cr, 0, 0, 40, 10, kRed); });
    struct Face : MControlFont {
        using MControlFont::MControlFont;
        void DrawControl(Canvas&, Rect) override {}
    };
    TestDialog d;
    // This control belongs to a dialog that is not open yet, so SetImage reports 0.
    Face loose(&d, 1, Rect(0, 0, 10, 10), L"");
    EXPECT_EQ(loose.SetImage(L"a.png", 4), 0);
    ASSERT_TRUE(d.Open());
    auto* face = static_cast<Face*>(
        d.GetPaintManager().AddControl(std::make_unique<Face>(&d, 2, Rect(0, 0, 10, 10), L""), 1));
    EXPECT_EQ(face->SetImage(L"a.png", 4), 1);
    // A failed load reports 0 and keeps the previous path, frame count and size; the size is the
    // whole 40 x 10 image, not one frame.
    EXPECT_EQ(face->SetImage(L"gone.png", 2), 0);
    EXPECT_EQ(face->GetImagePath(), L"a.png");
    EXPECT_EQ(face->GetImageCount(), 4);
    EXPECT_EQ(face->GetImageSize(), (Size{40, 10}));
}

TEST_F(PaintTest, RenderedDialogShowsBackgroundAndControlStates)
{
    skins.Png("bk.png", 30, 30, [](cairo_t* cr) { NineColours(cr); });
    TestDialog d;
    ProbeControl* probe = nullptr;
    d.onInit = [&](TestDialog& self) {
        self.LoadBKImage(L"bk.png");
        // The background is stretched as a nine-grid with 10-pixel corners over the 400 x 300
        // buffer, so (2,2) is the red corner, (397,297) the white one and (250,60) the magenta
        // centre.
        self.SetBackMode(BACK_MODE_NINEGRID, 10);
        probe = self.AddProbe(70, Rect(100, 100, 150, 140));
    };
    ASSERT_TRUE(d.Open());
    Repaint(d);
    const Canvas* buffer = d.GetPaintManager().GetBackBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->Width(), 400);
    EXPECT_EQ(Pixel(*buffer, 2, 2), kRed);
    EXPECT_EQ(Pixel(*buffer, 397, 297), kWhite);
    EXPECT_EQ(Pixel(*buffer, 250, 60), kMagenta);
    EXPECT_EQ(Pixel(*buffer, 120, 120), probe->colors[0]);
    const unsigned presented = d.GetPaintManager().GetPresentCount();

    // Hovering moves the probe to its second colour; pressing and calling UpdateControl(0) moves
    // it to the third.
    d.Deliver(WM_MOUSEMOVE, 0, At(120, 120));
    PumpMessages();
    EXPECT_EQ(Pixel(*buffer, 120, 120), probe->colors[1]);
    d.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, At(120, 120));
    probe->UpdateControl(0);
    PumpMessages();
    EXPECT_EQ(Pixel(*buffer, 120, 120), probe->colors[2]);
    // The present count must also grow, so the changed buffer was shown and not only drawn.
    EXPECT_EQ(probe->builds, 1); // state changes reuse the cached frames
    EXPECT_GT(d.GetPaintManager().GetPresentCount(), presented);
}

TEST_F(PaintTest, RebuildRequestReachesLaterOverlappingControlsOnly)
{
    TestDialog d;
    ProbeControl *before = nullptr, *target = nullptr, *above = nullptr, *apart = nullptr;
    d.onInit = [&](TestDialog& self) {
        before = self.AddProbe(1, Rect(0, 0, 60, 60));
        target = self.AddProbe(2, Rect(40, 40, 100, 100));
        above = self.AddProbe(3, Rect(80, 80, 140, 140));
        apart = self.AddProbe(4, Rect(300, 200, 350, 250));
    };
    ASSERT_TRUE(d.Open());
    Repaint(d);
    for (auto* c : {before, target, above, apart})
        ASSERT_EQ(c->builds, 1);
    // Target 40..100 overlaps "above" (80..140), added later, and "before" (0..60), added earlier;
    // the request rebuilds target and above only, and the distant control is untouched.
    target->UpdateControl(1);
    PumpMessages();
    EXPECT_EQ(before->builds, 1);
    EXPECT_EQ(target->builds, 2);
    EXPECT_EQ(above->builds, 2);
    EXPECT_EQ(apart->builds, 1);
}

TEST_F(PaintTest, LayeredWindowsMakeDeviceDrawingOpaqueExceptPureBlack)
{
    struct DeviceFills : ProbeControl {
        using ProbeControl::ProbeControl;
        void DrawControl(Canvas& dc, Rect) override
        {
            // In a layered window pure black comes out fully transparent (0x00000000), while red
            // becomes opaque 0xFFFF0000.
            dc.FillSolidRect(Rect(0, 0, 10, 10), RGB(0, 0, 0));
            dc.FillSolidRect(Rect(10, 0, 20, 10), RGB(255, 0, 0));
            DWORD black = 0;
            // CheckAlphaColor changes black so it no longer matches pure black, and the fill lands
            // as opaque.
            MRender::CheckAlphaColor(black);
            dc.FillSolidRect(Rect(20, 0, 30, 10), black);
        }
    };
    for (int layered : {1, 0}) {
        TestDialog d;
        d.onInit = [&](TestDialog& self) {
            self.SetLayeredWindow(layered);
            self.GetPaintManager().AddControl(std::make_unique<DeviceFills>(&self, 1, Rect(0, 0, 30, 10)), 1);
        };
        ASSERT_TRUE(d.Open());
        Repaint(d);
        const Canvas& b = *d.GetPaintManager().GetBackBuffer();
        if (layered) {
            // Read at (5,5), (15,5) and (25,5): one pixel inside each 10-pixel fill.
            EXPECT_EQ(Pixel(b, 5, 5), 0x00000000u);
            EXPECT_EQ(Pixel(b, 15, 5), 0xFFFF0000u);
            EXPECT_EQ(Pixel(b, 25, 5), 0xFF010000u); // 0x000001 in COLORREF is red 1
        } else {
            // An opaque window shows colours as drawn; the alpha byte is not looked at.
            EXPECT_EQ(Pixel(b, 15, 5), 0x00FF0000u);
        }
    }
}

TEST_F(PaintTest, OverlayMessageHoldsThenFades)
{
    TestDialog d;
    ASSERT_TRUE(d.Open()); // 400 x 300
    const HWND h = d.GetSafeHwnd();
    d.SetMessage(L"Saved", Rect(), MSG_INFO);
    const Overlay& o = d.GetPaintManager().GetOverlay();
    // The 400 x 300 dialog gets a 200-wide box centred horizontally (100..300) that ends 2 pixels
    // above the bottom edge.
    EXPECT_EQ(o.GetRect(), Rect(100, 240, 300, 298));
    // The message is held for 3000 ms before fading starts.
    EXPECT_EQ(GetWindowTimerInterval(h, TIMER_OVERLAY_HOLD), 3000u);
    Repaint(d);
    const Canvas& b = *d.GetPaintManager().GetBackBuffer();
    EXPECT_EQ(Pixel(b, 100, 240), 0xFFE6E6E6u);
    EXPECT_EQ(Pixel(b, 290, 290), 0xFFFEFEFEu);

    // The hold timer stops itself and starts the 50 ms fade timer.
    d.Deliver(WM_TIMER, TIMER_OVERLAY_HOLD);
    EXPECT_FALSE(IsWindowTimerSet(h, TIMER_OVERLAY_HOLD));
    EXPECT_EQ(GetWindowTimerInterval(h, TIMER_OVERLAY_FADE), 50u);
    // After 23 fade ticks alpha is 25; the 24th brings it to 0 and stops the fade timer.
    for (int i = 0; i < 23; ++i)
        d.Deliver(WM_TIMER, TIMER_OVERLAY_FADE);
    EXPECT_EQ(o.Alpha(), 25);
    d.Deliver(WM_TIMER, TIMER_OVERLAY_FADE); // 24 x 50 ms: gone
    EXPECT_EQ(o.Alpha(), 0);
    EXPECT_FALSE(IsWindowTimerSet(h, TIMER_OVERLAY_FADE));
}

TEST_F(PaintTest, ProgressClimbsTwoPerTickAndFadesAtTheTop)
{
    TestDialog d;
    ASSERT_TRUE(d.Open());
    const HWND h = d.GetSafeHwnd();
    const Overlay& o = d.GetPaintManager().GetOverlay();
    d.SetProgress(50, L"Uploading", Rect());
    // The progress box spans the full 400-pixel width at the same height as the message box.
    EXPECT_EQ(o.GetRect(), Rect(0, 240, 400, 298));
    EXPECT_EQ(GetWindowTimerInterval(h, TIMER_PROGRESS), 10u);
    // Each 10 ms tick climbs 2: 24 ticks give 48 and the 25th reaches the target of 50, which
    // stops the timer.
    for (int i = 0; i < 24; ++i)
        d.Deliver(WM_TIMER, TIMER_PROGRESS);
    EXPECT_EQ(o.Shown(), 48);
    d.Deliver(WM_TIMER, TIMER_PROGRESS);
    EXPECT_EQ(o.Shown(), 50);
    EXPECT_FALSE(IsWindowTimerSet(h, TIMER_PROGRESS));
    Repaint(d);
    // A point 12 pixels in and 15 above the box bottom lies in the drawn bar, which is expected
    // strongly red with almost no blue.
    const ARGB bar = Pixel(*d.GetPaintManager().GetBackBuffer(), 12, 298 - 15);
    EXPECT_GT(RedOf(bar), 0xF0);
    EXPECT_LT(BlueOf(bar), 0x10);

    // Repeating the current target is ignored entirely, text included.
    d.SetProgress(50, L"again", Rect()); // unchanged target: nothing
    EXPECT_EQ(o.Text(), L"Uploading");
    // From 50 to 100 takes 25 ticks; reaching the top starts the overlay fade.
    d.SetProgress(100, L"Done", Rect());
    for (int i = 0; i < 25; ++i)
        d.Deliver(WM_TIMER, TIMER_PROGRESS);
    EXPECT_EQ(o.Shown(), 100);
    EXPECT_TRUE(IsWindowTimerSet(h, TIMER_OVERLAY_FADE));
    // A target of 3 is shown at once and cancels the pending fade.
    d.SetProgress(3, L"Again", Rect()); // a small target shows at once
    EXPECT_EQ(o.Shown(), 3);
    EXPECT_FALSE(IsWindowTimerSet(h, TIMER_OVERLAY_FADE));
}

TEST_F(PaintTest, TextIsDrawnInsideItsRectangleWithTheResolvedFaces)
{
    auto dc = Canvas::Create(200, 60);
    // Black background: a pixel counts as lit only if its green exceeds 0x80, which only the white
    // text can give.
    MRender::DrawColor(*dc, dc->Bounds(), 0xFF000000);
    MRender::DrawString(*dc, L"Keystead", Rect(20, 10, 180, 50), FontSpec{L"Arial", 20, 0}, kWhite, DT_CENTER,
                        DT_VCENTER);
    int inside = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool lit = GreenOf(Pixel(*dc, x, y)) > 0x80;
            (Rect(20, 10, 180, 50).PtInRect(Point(x, y)) ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);

    // "Arial" is laid out with its metric twin; the library's own face is there once a window is.
    const Size arial = MRender::MeasureString(L"Keystead Lumo", FontSpec{L"Arial", 20, 0});
    // Measuring "Arial" gives exactly the size of "Liberation Sans".
    EXPECT_EQ(arial, MRender::MeasureString(L"Keystead Lumo", FontSpec{L"Liberation Sans", 20, 0}));
    TestDialog d;
    ASSERT_TRUE(d.Open());
    // After a dialog opens, the library's own face measures to a different width than Arial.
    EXPECT_NE(MRender::MeasureString(L"Keystead Lumo", FontSpec{L"Open Sans Semibold", 20, 0}).cx, arial.cx);
}

TEST_F(PaintTest, GifFramesAreComposedInOrder)
{
    const std::string path = skins.Dir() + "/anim.gif";
    {
        int error = 0;
        // Writes a 4 x 4 GIF with a four-colour map whose entries 0, 1 and 2 are red, green and
        // blue.
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
        ASSERT_TRUE(gif);
        GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
        ColorMapObject* map = GifMakeMapObject(4, colors);
        EGifPutScreenDesc(gif, 4, 4, 2, 3, map);
        for (int f = 0; f < 3; ++f) {
            // Disposal DISPOSE_DO_NOT, no user input, a delay of 10 in GIF's hundredths of a
            // second (100 ms, as FrameDelay(1) expects) and no transparent index.
            GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
            EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
            // Frame f fills every pixel with colour index f, so frames read red, green and blue.
            GifPixelType row[4] = {GifPixelType(f), GifPixelType(f), GifPixelType(f), GifPixelType(f)};
            for (int y = 0; y < 4; ++y)
                EGifPutLine(gif, row, 4);
        }
        GifFreeMapObject(map);
        EGifCloseFile(gif, &error);
    }
    auto image = Image::LoadFromFile(std::wstring(path.begin(), path.end()));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->FrameCount(), 3);
    EXPECT_EQ(Pixel(image->Frame(0), 1, 1), kRed);
    EXPECT_EQ(Pixel(image->Frame(1), 1, 1), kGreen);
    EXPECT_EQ(Pixel(image->Frame(2), 3, 3), kBlue);
    EXPECT_EQ(image->FrameDelay(1), 100);

    // Damaged files decode to nothing.
    const unsigned char truncatedGif[] = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0};
    const unsigned char truncatedPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    EXPECT_FALSE(Image::LoadFromMemory(truncatedGif, sizeof truncatedGif));
    EXPECT_FALSE(Image::LoadFromMemory(truncatedPng, sizeof truncatedPng));
}

TEST_F(PaintTest, ClipGuardConfinesBlendedDrawingAndRestoresTheState)
{
    auto dc = Canvas::Create(40, 40);
    {
        Canvas::ClipGuard outer(*dc, Rect(0, 0, 20, 40));
        {
            Canvas::ClipGuard inner(*dc, Rect(10, 10, 30, 30)); // clips nest: only 10..20 wide remains
            // The red fill lands only where both guards allow: x 10..20, y 10..30, so (25,15) and
            // (5,5) stay 0.
            MRender::DrawColor(*dc, dc->Bounds(), kRed);
        }
        // The inner guard is gone, so green fills within the outer clip only: (5,37) is green and
        // (25,37) stays 0.
        MRender::DrawColor(*dc, Rect(0, 35, 40, 40), kGreen);
        Canvas::ClipGuard inverted(*dc, Rect(30, 30, 10, 10)); // a bad rectangle clips everything away
        MRender::DrawColor(*dc, dc->Bounds(), kBlue);
    }
    // Both guards have been destroyed, so (35,2), outside both, takes the white.
    MRender::DrawColor(*dc, Rect(30, 0, 40, 5), kWhite); // the whole canvas again
    EXPECT_EQ(dc->GetPixel(15, 15), kRed);
    EXPECT_EQ(dc->GetPixel(25, 15), 0u);
    EXPECT_EQ(dc->GetPixel(5, 5), 0u);
    EXPECT_EQ(dc->GetPixel(5, 37), kGreen);
    EXPECT_EQ(dc->GetPixel(25, 37), 0u);
    EXPECT_EQ(dc->GetPixel(35, 2), kWhite);
}

// Straight copies and fills stay inside the clip too, as a paint of part of a window needs.
TEST_F(PaintTest, RawWritesKeepToTheClip)
{
    auto dc = Canvas::Create(40, 40);
    auto face = Canvas::Create(40, 40);
    // FillSolidRect writes the COLORREF without an alpha byte, so the blue reads back as
    // 0x000000FF.
    face->FillSolidRect(face->Bounds(), RGB(0, 0, 255));
    {
        Canvas::ClipGuard clip(*dc, Rect(10, 10, 20, 20));
        cairo_translate(dc->Cairo(), 5, 5); // the clip holds in device pixels whatever the transform
        // Only the 10..20 square of the copied blue face lands; (12,12) reads blue.
        dc->CopyFrom(*face, face->Bounds(), Point(0, 0));
        // (15,15) is expected red, so the row at y 15 is not shifted by the 5-pixel translation.
        dc->FillSolidRect(Rect(0, 15, 40, 16), RGB(255, 0, 0));
    }
    dc->FillSolidRect(Rect(0, 30, 40, 31), RGB(0, 255, 0)); // the whole canvas again
    EXPECT_EQ(dc->GetPixel(12, 12), 0x000000FFu);
    EXPECT_EQ(dc->GetPixel(15, 15), 0x00FF0000u);
    for (const Point outside : {Point{5, 5}, Point{25, 15}, Point{15, 25}, Point{5, 15}, Point{35, 15}})
        EXPECT_EQ(dc->GetPixel(outside.x, outside.y), 0u) << outside.x << "," << outside.y;
    EXPECT_EQ(dc->GetPixel(35, 30), 0x0000FF00u);
}

namespace {
// The rectangle around every pixel whose green is lit (white text on black).
Rect LitBounds(const Canvas& c)
{
    // Starts inverted, so the first lit pixel sets all four sides; with nothing lit it stays
    // inverted and reads as empty.
    Rect box(c.Width(), c.Height(), 0, 0);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (GreenOf(Pixel(c, x, y)) > 0x80)
                box = Rect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                           std::max(box.bottom, y + 1));
    return box;
}
} // namespace

TEST_F(PaintTest, TextTakesEveryAlignmentWrapsAndScales)
{
    const Rect area(20, 20, 280, 100);
    const FontSpec font{L"Arial", 16, 0};
    for (UINT h : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
        for (UINT v : {DT_TOP, DT_VCENTER, DT_BOTTOM}) {
            SCOPED_TRACE(testing::Message() << "h " << h << " v " << v);
            auto dc = Canvas::Create(300, 120);
            MRender::DrawColor(*dc, dc->Bounds(), 0xFF000000);
            MRender::DrawString(*dc, L"Lumo", area, font, kWhite, h, v);
            const Rect lit = LitBounds(*dc);
            ASSERT_FALSE(lit.IsRectEmpty());
            // All lit pixels fall inside the area, and each side sits within a few pixels of where
            // the alignment puts it.
            EXPECT_EQ(lit.Intersect(area), lit);
            const int leftGap = lit.left - area.left, rightGap = area.right - lit.right;
            const int topGap = lit.top - area.top, bottomGap = area.bottom - lit.bottom;
            if (h == DT_LEFT)
                EXPECT_LE(leftGap, 3);
            else if (h == DT_RIGHT)
                EXPECT_LE(rightGap, 3);
            else
                EXPECT_LE(std::abs(leftGap - rightGap), 3);
            // Glyphs sit inside the line box: a few pixels of ascent and descent remain.
            if (v == DT_TOP)
                EXPECT_LE(topGap, 6);
            else if (v == DT_BOTTOM)
                EXPECT_LE(bottomGap, 8);
            else
                EXPECT_LE(std::abs(topGap - bottomGap), 6);
        }
    }

    // One line is clipped to its rectangle; wrapped text breaks into lines within its width.
    const std::wstring sentence = L"one two three four five six seven eight nine ten";
    // An 80 x 20 box: the sentence cannot fit on one line.
    const Rect narrow(20, 10, 100, 30);
    const int lineHeight = MRender::MeasureString(L"one", font).cy;
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        auto dc = Canvas::Create(300, 200);
        MRender::DrawColor(*dc, dc->Bounds(), 0xFF000000);
        MRender::DrawString(*dc, sentence, narrow, font, kWhite, DT_LEFT, DT_TOP, wrap);
        const Rect lit = LitBounds(*dc);
        EXPECT_GE(lit.left, narrow.left);
        EXPECT_LE(lit.right, narrow.right);
        // Wrapped text runs past the 20-pixel box height to more than three lines; unwrapped text
        // stays within the box bottom.
        if (wrap)
            EXPECT_GT(lit.Height(), 3 * lineHeight);
        else
            EXPECT_LE(lit.bottom, narrow.bottom);
    }
    // Measuring with a width of 80 wraps as drawing does, giving more than three lines.
    EXPECT_GT(MRender::MeasureString(sentence, font, 80).cy, 3 * lineHeight);

    Size last{};
    // Width and height must grow strictly with each size step from 8 to 64.
    for (int size : {8, 16, 32, 64}) {
        const Size s = MRender::MeasureString(L"Keystead", FontSpec{L"Arial", size, 0});
        EXPECT_GT(s.cx, last.cx) << size;
        EXPECT_GT(s.cy, last.cy) << size;
        last = s;
    }
}

TEST_F(PaintTest, TextSurvivesBadRectanglesHugeTextsAndInvalidStrings)
{
    const FontSpec font{L"Arial", 14, 0};
    auto dc = Canvas::Create(200, 60);
    MRender::DrawColor(*dc, dc->Bounds(), 0xFF000000);
    // Inverted, empty and zero-width rectangles, huge ones near the int limits and one whose right
    // edge is INT32_MAX; each is drawn at each horizontal alignment.
    const Rect bad[] = {
        Rect(150, 50, 10, 10), Rect(), Rect(0, 0, 0, 40),
        Rect(-2000000000, -2000000000, 2000000000, 2000000000), Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
        Rect(INT32_MAX - 5, 0, INT32_MAX, 40),
    };
    for (const Rect& r : bad) {
        for (UINT h : {DT_LEFT, DT_CENTER, DT_RIGHT}) {
            MRender::DrawString(*dc, L"Keystead", r, font, kWhite, h, DT_VCENTER);
            MRender::DrawString(*dc, L"Keystead", r, font, kWhite, h, DT_BOTTOM, true);
            MRender::DrawTextW(*dc, r, L"Keystead", RGB(255, 255, 255), font, h, DT_VCENTER);
        }
    }
    // The empty and inverted rectangles drew nothing; the huge ones may show text in view.
    MRender::MeasureString(L"Keystead", font, INT32_MAX);

    const std::wstring huge(20000, L'W');
    MRender::DrawString(*dc, huge, dc->Bounds(), font, kWhite, DT_CENTER, DT_VCENTER);
    MRender::DrawTextW(*dc, dc->Bounds(), huge, RGB(255, 255, 255), font, DT_RIGHT, DT_TOP);
    // 20000 W glyphs must measure more than one pixel each in total width.
    EXPECT_GT(MRender::MeasureString(huge, font).cx, 20000);
    // 3000 W glyphs wrapped to 100 pixels need more than ten lines of the 14-pixel font.
    EXPECT_GT(MRender::MeasureString(huge.substr(0, 3000), font, 100).cy, 10 * font.sizePx);

    // Lone high and low surrogates, a value past the Unicode range, all bits set, an embedded NUL
    // and a noncharacter.
    const std::wstring invalid[] = {
        std::wstring(1, wchar_t(0xD800)) + L"x", std::wstring(1, wchar_t(0xDFFF)),
        std::wstring(1, wchar_t(0x110000)), std::wstring(1, wchar_t(-1)),
        std::wstring(L"nul\0inside", 10), std::wstring(1, wchar_t(0xFFFE)),
    };
    for (const auto& s : invalid) {
        MRender::DrawString(*dc, s, Rect(0, 0, 200, 60), font, kWhite, DT_LEFT, DT_TOP, true);
        MRender::DrawTextW(*dc, Rect(0, 0, 200, 60), s, RGB(255, 255, 255), font, DT_LEFT, DT_TOP);
        // Each of these must still measure wider than zero, so something is laid out for it.
        EXPECT_GT(MRender::MeasureString(s, font).cx, 0);
    }
}
