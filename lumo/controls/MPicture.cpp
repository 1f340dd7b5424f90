/*
 * Picture controls that hold one image strip and paint its first frame into their rectangle in one
 * of several show modes. SetImage loads a picture from a skin path or a resource and hands it to
 * SetPicture, which derives the frame size by dividing the strip's width by the frame count.
 * PaintPicture does the mode-dependent drawing, and every DrawControl here wraps it in
 * Face::DrawCells with a single cell. CPhotoFrame paints the picture inset by a border, draws a
 * frame strip over it and turns presses and releases into notifications. CSliderPicture advances
 * an offset on timer ticks and paints shifted copies so the picture slides.
 */
#include "lumo/MPicture.h"

#include "FaceCache.h"
#include "Registration.h"
#include "core/ImageCache.h"
#include "lumo/Image.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {

MPicture::MPicture(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
}

MPicture::~MPicture() = default;

// Takes ownership of the image and returns 1 when one was given, 0 otherwise. The frame size is
// cleared first, so a null image leaves it zero and PaintPicture then draws nothing. A frame count
// below 1 counts as 1. For example, a 120x30 strip with 4 frames gives 30x30 frames, and integer
// division drops any remainder pixels.
int MPicture::SetPicture(std::unique_ptr<Image> image, int frames)
{
    m_picture = std::move(image);
    m_frameSize = Size{};
    if (m_picture) {
        m_imageCount = std::max(frames, 1);
        m_frameSize = Size{m_picture->Width() / m_imageCount, m_picture->Height()};
        m_imageWidth = m_picture->Width();
        m_imageHeight = m_picture->Height();
    }
    UpdateControl(1);
    return m_picture ? 1 : 0;
}

// A null path stores an empty path, skips loading and returns 0. Any other path goes through
// ResolveSkinPath before it is loaded.
int MPicture::SetImage(const wchar_t* path, int frames)
{
    m_picture.reset(); // a failed load leaves the picture empty
    m_imagePath = path ? path : L"";
    return SetPicture(path ? MRender::LoadImageFromFile(ResolveSkinPath(path)) : nullptr, frames);
}

// Resource loads pass Manager::GetInstance() to the loader and clear m_imagePath, so that field
// only ever names a picture loaded from a file.
int MPicture::SetImage(UINT resourceId, const std::wstring& resourceType, int frames)
{
    m_picture.reset();
    m_imagePath.clear();
    return SetPicture(MRender::LoadImageFromIDResource(resourceId, resourceType, Manager::GetInstance()), frames);
}

// Only SHOW_MODE_FRAME reads the value, passing it as DrawImageFrame's last argument. The margins
// set below are read only by SHOW_MODE_FRAME_MID, and the custom rect only by SHOW_MODE_CUSTOM.
void MPicture::SetShowMode(enumShowMode mode, int value)
{
    m_mode = mode;
    m_modeValue = value;
    UpdateControl(1);
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom)
{
    m_margins = Rect(left, top, right, bottom);
    UpdateControl(1);
}

void MPicture::SetCustomRect(Rect rect)
{
    m_custom = rect;
    UpdateControl(1);
}

void MPicture::PaintPicture(Canvas& dc, const Rect& dest) const
{
    // The source rect of each mode except the custom one starts at the origin, so only the first
    // frame of a multi-frame strip is shown.
    if (!m_picture || m_frameSize.cx <= 0 || m_frameSize.cy <= 0)
        return;
    const Canvas& image = m_picture->Frame(0);
    const int fw = m_frameSize.cx, fh = m_frameSize.cy;
    switch (m_mode) {
    case SHOW_MODE_NORMAL: {
        // Normal mode draws the frame at its own size. Any alignment other than left/right (or
        // top/bottom) centres it. For example, a 100-wide dest and a 30-wide frame give x = left +
        // 35. A frame larger than dest gets a negative centring offset and spills over both sides.
        const int x = m_hAlign == DT_LEFT ? dest.left : m_hAlign == DT_RIGHT ? dest.right - fw : dest.left + (dest.Width() - fw) / 2;
        const int y = m_vAlign == DT_TOP ? dest.top : m_vAlign == DT_BOTTOM ? dest.bottom - fh : dest.top + (dest.Height() - fh) / 2;
        dc.DrawScaled(image, Rect(0, 0, fw, fh), Rect(x, y, x + fw, y + fh));
        break;
    }
    case SHOW_MODE_TILE:
        // Tiles run from the top-left corner. Edge tiles are cropped by shrinking the source rect,
        // not scaled. For example, a 70-wide dest with 30-wide frames gives tiles at 0, 30 and 60,
        // the last one 10 wide.
        for (int y = dest.top; y < dest.bottom; y += fh) {
            for (int x = dest.left; x < dest.right; x += fw) {
                const int w = std::min(fw, dest.right - x), h = std::min(fh, dest.bottom - y);
                dc.DrawScaled(image, Rect(0, 0, w, h), Rect(x, y, x + w, y + h));
            }
        }
        break;
    // Stretch scales the frame to the whole dest and ignores its aspect ratio.
    case SHOW_MODE_STRETCH: dc.DrawScaled(image, Rect(0, 0, fw, fh), dest); break;
    case SHOW_MODE_FRAME: MRender::DrawImageFrame(dc, image, dest, 0, 0, fw, fh, m_modeValue); break;
    case SHOW_MODE_FRAME_MID:
        MRender::DrawImageFrameMID(dc, image, dest, 0, 0, fw, fh, m_margins.left, m_margins.top, m_margins.right,
                                   m_margins.bottom);
        break;
    case SHOW_MODE_CUSTOM: {
        // The custom source rect is clipped to the whole image, not to one frame, so it can reach
        // any frame of the strip. An empty intersection draws nothing.
        const Rect src = m_custom.Intersect(Rect(0, 0, image.Width(), image.Height()));
        if (!src.IsRectEmpty())
            dc.DrawScaled(image, src, dest);
        break;
    }
    }
}

void MPicture::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) { PaintPicture(cache, cell); });
}

// ---- CPhotoFrame ----

CPhotoFrame::CPhotoFrame(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MPicture(parent, id, rect, visible, enabled)
{
}

// The frame strip is loaded as one frame. When loading fails, the previous frame and border stay
// in place and 0 is returned. A negative border becomes 0.
int CPhotoFrame::SetPhotoFrame(const wchar_t* path, int border)
{
    const ImgResInfo* info = Face::LoadStrip(m_manager, path, 1);
    if (!info)
        return 0;
    m_frame = info;
    m_border = std::max(border, 0);
    UpdateControl(1);
    return 1;
}

void CPhotoFrame::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        // The picture goes into the cell deflated by the border on every side. The frame is drawn
        // after it over the full cell, so the frame covers the picture's edges. A border of 0
        // still passes 1 to DrawFrame.
        Rect inner = cell;
        inner.DeflateRect(m_border, m_border);
        PaintPicture(cache, inner);
        Face::DrawFrame(cache, m_frame, 0, cell, std::max(m_border, 1));
    });
}

int CPhotoFrame::OnControlLButtonDown(UINT, Point)
{
    if (!m_enabled)
        return 0;
    // The press notification goes out whenever the control is enabled, wherever the pointer is.
    SendMessageW(MN_LBUTTONDOWN, 0, 0);
    return 1;
}

int CPhotoFrame::OnControlLButtonUp(UINT, Point pt)
{
    // A click is only reported when the release lands inside the control, so dragging off before
    // releasing sends nothing. A release returns 1 even when the control is disabled.
    if (m_enabled && m_rect.PtInRect(pt))
        SendMessageW(MN_CLICK, 0, 0);
    return 1;
}

// ---- CSliderPicture ----

CSliderPicture::CSliderPicture(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MPicture(parent, id, rect, visible, enabled)
{
    // The timer flag is set from the start, but OnControlTimer does nothing until SetRun turns
    // m_run on.
    m_runTimer = 1;
}

void CSliderPicture::SetRun(int run, SLIDER_MODE mode)
{
    // m_offset is not reset, so a change of direction continues from the current offset.
    m_run = run ? 1 : 0;
    m_slide = mode;
    UpdateControl(1);
}

int CSliderPicture::OnControlTimer()
{
    if (!m_run || !m_picture)
        return 0;
    const bool horizontal = m_slide == SLIDER_LEFT || m_slide == SLIDER_RIGHT;
    // One pixel per tick, wrapping at the control's width (horizontal) or height (vertical). The
    // max with 1 keeps a zero-sized control from a modulo by zero. For example, a width of 200
    // cycles the offset through 0..199.
    const int span = std::max(horizontal ? m_rect.Width() : m_rect.Height(), 1);
    m_offset = (m_offset + 1) % span;
    UpdateControl(1);
    return 1;
}

void CSliderPicture::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        if (!m_picture)
            return;
        // Two copies one picture apart make the movement seamless.
        const bool horizontal = m_slide == SLIDER_LEFT || m_slide == SLIDER_RIGHT;
        // Left and up slide towards negative coordinates.
        const int sign = (m_slide == SLIDER_LEFT || m_slide == SLIDER_UP) ? -1 : 1;
        const int span = horizontal ? cell.Width() : cell.Height();
        // Copies at minus one, zero and plus one span fill whatever gap the shift opens. For
        // example, span 200, offset 50 and SLIDER_LEFT give shifts of -250, -50 and 150.
        for (int copy = -1; copy <= 1; ++copy) {
            Rect r = cell;
            const int shift = sign * m_offset + copy * span;
            if (horizontal)
                r.OffsetRect(shift, 0);
            else
                r.OffsetRect(0, shift);
            PaintPicture(cache, r);
        }
    });
}

namespace {
const ControlRegistration kPicture{Reg::Untitled<MPicture>(L"MPicture")};
const ControlRegistration kPhotoFrame{Reg::Untitled<CPhotoFrame>(L"CPhotoFrame")};
const ControlRegistration kSliderPicture{Reg::Untitled<CSliderPicture>(L"CSliderPicture")};
} // namespace

} // namespace Lumo
