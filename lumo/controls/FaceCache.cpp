/*
 * Shared painting helpers for controls. DrawCells keeps a per-control canvas holding every face
 * side by side, rebuilds it only when needed, and copies the face to show. The frame helpers cut
 * one frame from an image strip, and SetFaceState changes a face state and repaints only on
 * change.
 */
#include "FaceCache.h"

#include "StripFace.h"
#include "lumo/MRender.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo::Face {

void DrawCells(MControl& control, Canvas& dc, int cells, int shown, const PaintCell& paint)
{
    const Rect rect = control.GetRect();
    const int w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0 || cells <= 0)
        return;
    // The cache is rebuilt when GetUpdate() returns 0 or no canvas exists. Otherwise only the
    // final copy runs, so paint runs once per rebuild rather than once per draw.
    if (!control.GetUpdate() || !control.GetMemDC()) {
        control.UpdateMemDC(dc, w * cells, h);
        Canvas* cache = control.GetMemDC();
        if (!cache)
            return;
        for (int i = 0; i < cells; ++i) {
            const Rect cell(i * w, 0, i * w + w, h);
            // Each cell first receives the background under the control, so painting that does not
            // cover the cell blends with it.
            cache->CopyFrom(dc, rect, cell.TopLeft());
            paint(*cache, i, cell);
        }
    }
    // For example, with 8 cells, a shown value of 9 becomes 7 and -1 becomes 0.
    shown = std::clamp(shown, 0, cells - 1);
    dc.CopyFrom(*control.GetMemDC(), Rect(shown * w, 0, shown * w + w, h), rect.TopLeft());
}

Rect FrameSource(const ImgResInfo& info, int frame)
{
    // A frame count of 0 is treated as 1. For example, frame 5 of a three-frame strip with frames
    // 20 wide becomes frame 2, Rect(40, 0, 60, height).
    frame = std::clamp(frame, 0, std::max(info.frameCount, 1) - 1);
    return Rect(frame * info.frameWidth, 0, (frame + 1) * info.frameWidth, info.height);
}

void DrawFrame(Canvas& dc, const ImgResInfo* info, int frame, const Rect& dest, int border)
{
    if (!info || !info->image || dest.IsRectEmpty())
        return;
    if (border > 0) {
        StripFace::DrawFrame(dc, info, frame, dest, border, border, border, border);
        return;
    }
    dc.DrawScaled(info->image->Frame(), FrameSource(*info, frame), dest);
}

void DrawFrameAt(Canvas& dc, const ImgResInfo* info, int frame, Point at)
{
    if (!info || !info->image)
        return;
    const Rect src = FrameSource(*info, frame);
    dc.DrawScaled(info->image->Frame(), src, Rect(at.x, at.y, at.x + src.Width(), at.y + src.Height()));
}

const ImgResInfo* LoadStrip(PaintManager* manager, const wchar_t* path, int frames)
{
    return manager && path ? manager->AddImgResInfo(path, frames) : nullptr;
}

bool SetFaceState(MControl& control, int& state, int next)
{
    // Returns false, with no repaint, when the state is unchanged.
    if (next == state)
        return false;
    state = next;
    control.UpdateControl(0);
    return true;
}

void FillColorRef(Canvas& dc, const Rect& rect, COLORREF color, BYTE alpha)
{
    MRender::DrawColor(dc, rect, ArgbFromColorRef(color, alpha));
}

} // namespace Lumo::Face
