/*
 * Paints rounded outlines of any colour through cached white masks, one per outline size. Draw
 * asks StampFor for a mask, which is either found by size or stroked once onto a canvas larger by
 * the reach on each side. The colour is then painted through the mask's alpha. When no mask can be
 * made, Draw strokes the outline directly; nothing here removes stamps.
 */
#include "OutlineStamps.h"

#include "lumo/MRender.h"

#include <cairo.h>

namespace Lumo {

// Linear search by size. A miss with width 40, height 20 and reach 2 makes a 44 by 24 canvas with
// the outline at (2,2)-(42,22).
const Canvas* OutlineStamps::StampFor(int width, int height)
{
    for (const Stamp& s : m_stamps)
        if (s.width == width && s.height == height)
            return s.mask.get();
    const int reach = Reach();
    auto mask = Canvas::Create(width + 2 * reach, height + 2 * reach);
    if (!mask)
        return nullptr;
    MRender::DrawRoundRectangle(*mask, Rect(reach, reach, reach + width, reach + height), m_radius, 0, 0xFFFFFFFF,
                                m_width);
    m_stamps.push_back(Stamp{width, height, std::move(mask)});
    return m_stamps.back().mask.get();
}

void OutlineStamps::Draw(Canvas& dc, const Rect& rect, ARGB colour)
{
    // An empty rectangle or a colour with no alpha draws nothing.
    if (rect.IsRectEmpty() || !AlphaOf(colour))
        return;
    const Canvas* stamp = StampFor(rect.Width(), rect.Height());
    if (!stamp) {
        MRender::DrawRoundRectangle(dc, rect, m_radius, 0, colour, m_width);
        return;
    }
    stamp->BeginRaw();
    cairo_t* cr = dc.Cairo();
    cairo_save(cr);
    cairo_set_source_rgba(cr, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0,
                          AlphaOf(colour) / 255.0);
    // The mask is placed one reach up and left, so its inner rectangle lines up with rect.
    cairo_mask_surface(cr, stamp->Surface(), rect.left - Reach(), rect.top - Reach());
    cairo_restore(cr);
}

} // namespace Lumo
