/*
 * Draws control faces in two ways: one frame cut from a horizontal skin strip and stretched as a
 * nine-grid, or, with no skin, a rounded rectangle whose fill and border colors the current theme
 * picks by state.
 */
#include "StripFace.h"

#include "lumo/MRender.h"
#include "lumo/Theme.h"

#include <algorithm>

namespace Lumo::StripFace {

void DrawFrame(Canvas& dc, const ImgResInfo* strip, int frame, const Rect& dest, int left, int top, int right,
               int bottom)
{
    if (!strip || !strip->image || strip->frameWidth <= 0 || dest.IsRectEmpty())
        return;
    // Frames sit side by side, so frame n starts at n * frameWidth. With frameCount 4, a request
    // for frame 7 draws frame 3, and a count of 0 or less is treated as 1.
    frame = std::clamp(frame, 0, std::max(1, strip->frameCount) - 1);
    MRender::DrawImageFrameMID(dc, strip->image->Frame(0), dest, frame * strip->frameWidth, 0, strip->frameWidth,
                               strip->height, left, top, right, bottom);
}

} // namespace Lumo::StripFace

namespace Lumo::PlainFace {

void Draw(Canvas& dc, const Rect& cell, int state)
{
    const Theme& t = CurrentTheme();
    const ARGB bodies[4] = {t.surface, t.surfaceHover, t.base, t.base};
    const ARGB frames[4] = {t.line, 0xFF3D6B7A, t.accent, t.surface};
    // States outside 0..3 take the nearest entry of both color tables.
    state = std::clamp(state, 0, 3);
    MRender::DrawRoundRectangle(dc, cell, 5, bodies[state], frames[state], 1);
}

} // namespace Lumo::PlainFace
