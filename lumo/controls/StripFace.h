#pragma once
#include "lumo/Canvas.h"
#include "lumo/Image.h"

#include <cairo.h>

namespace Lumo::StripFace {

// Draws frame `frame` of a skin strip as a nine-grid with the given margins over dest.
// Nothing without an image; the frame index is limited to the strip.
void DrawFrame(Canvas& dc, const ImgResInfo* strip, int frame, const Rect& dest, int left, int top, int right,
               int bottom);

// Limits blended drawing on a canvas to a rectangle while it lives.
class Clip {
public:
    Clip(Canvas& dc, const Rect& rect) : m_cr(dc.Cairo())
    {
        cairo_save(m_cr);
        cairo_rectangle(m_cr, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_clip(m_cr);
    }
    ~Clip() { cairo_restore(m_cr); }
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

private:
    cairo_t* m_cr;
};

} // namespace Lumo::StripFace
