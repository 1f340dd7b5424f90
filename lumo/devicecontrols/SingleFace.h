#pragma once
#include "lumo/MControl.h"

#include <functional>

namespace Lumo {

// The caching contract for a control with one face: when the cache is stale it is rebuilt
// at the control's size from the background beneath the control, with paint() drawing the
// face over it (clipped to the control, in cache coordinates); then the face is copied to
// the back buffer.
inline void DrawSingleFace(MControl& control, Canvas& dc, const std::function<void(Canvas& cache)>& paint)
{
    const Rect r = control.GetRect();
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    if (!control.GetUpdate() || !control.GetMemDC()) {
        control.UpdateMemDC(dc, w, h);
        Canvas* cache = control.GetMemDC();
        if (!cache)
            return;
        cache->CopyFrom(dc, r, Point(0, 0));
        Canvas::ClipGuard clip(*cache, Rect(0, 0, w, h));
        paint(*cache);
    }
    if (const Canvas* cache = control.GetMemDC())
        dc.CopyFrom(*cache, Rect(0, 0, w, h), r.TopLeft());
}

} // namespace Lumo
