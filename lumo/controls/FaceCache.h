#pragma once
#include "lumo/Canvas.h"
#include "lumo/Image.h"
#include "lumo/MControl.h"

#include <functional>

// Shared drawing steps of the standard controls: the cached face of state cells and
// frames of skin strips.
namespace Lumo {
class PaintManager;
}

namespace Lumo::Face {

using PaintCell = std::function<void(Canvas& cache, int cell, const Rect& cellRect)>;

// The caching contract: when the control's cache is stale it is rebuilt as `cells` cells
// side by side, each the background under the control with paint() over it; then cell
// `shown` is copied to dc.
void DrawCells(MControl& control, Canvas& dc, int cells, int shown, const PaintCell& paint);

// Source rectangle of frame `frame` (clamped to the strip) of a strip image.
Rect FrameSource(const ImgResInfo& info, int frame);
// Frame of a strip stretched over dest (border 0) or as a nine-grid with that border.
void DrawFrame(Canvas& dc, const ImgResInfo* info, int frame, const Rect& dest, int border = 0);
// Frame of a strip at its natural size with its top-left corner at `at`.
void DrawFrameAt(Canvas& dc, const ImgResInfo* info, int frame, Point at);

// A strip from the window's image cache; null without a window or a path, or when the
// file cannot be read.
const ImgResInfo* LoadStrip(PaintManager* manager, const wchar_t* path, int frames);

// Moves a control's face to state `next` (a cell of its strip), repainting it when that changed;
// true then.
bool SetFaceState(MControl& control, int& state, int next);

// Blended fill of a COLORREF.
void FillColorRef(Canvas& dc, const Rect& rect, COLORREF color, BYTE alpha = 255);

} // namespace Lumo::Face
