#pragma once
#include "lumo/Canvas.h"
#include "lumo/Image.h"

namespace Lumo::StripFace {

// Draws frame `frame` of a skin strip as a nine-grid with the given margins over dest.
// Nothing without an image; the frame index is limited to the strip.
void DrawFrame(Canvas& dc, const ImgResInfo* strip, int frame, const Rect& dest, int left, int top, int right,
               int bottom);

} // namespace Lumo::StripFace

namespace Lumo::PlainFace {

// The face of a field (edit, combo box) that has no skin image: a dark well whose frame
// lights up under the mouse and takes the accent while pressed; state 0..3.
void Draw(Canvas& dc, const Rect& cell, int state);

} // namespace Lumo::PlainFace
