#include "StripFace.h"

#include "lumo/MRender.h"

#include <algorithm>

namespace Lumo::StripFace {

void DrawFrame(Canvas& dc, const ImgResInfo* strip, int frame, const Rect& dest, int left, int top, int right,
               int bottom)
{
    if (!strip || !strip->image || strip->frameWidth <= 0 || dest.IsRectEmpty())
        return;
    frame = std::clamp(frame, 0, std::max(1, strip->frameCount) - 1);
    MRender::DrawImageFrameMID(dc, strip->image->Frame(0), dest, frame * strip->frameWidth, 0, strip->frameWidth,
                               strip->height, left, top, right, bottom);
}

} // namespace Lumo::StripFace
