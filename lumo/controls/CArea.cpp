/*
 * CArea paints its rectangle in one colour. It draws either a plain fill with an optional frame,
 * or a fade between two percentages through the MRender transition functions. Each setter clamps
 * or masks its input and calls UpdateControl(1), and DrawControl paints a single cached cell
 * through Face::DrawCells.
 */
#include "lumo/CArea.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MRender.h"

#include <algorithm>

namespace Lumo {

CArea::CArea(MObject* parent, UINT id, Rect rect, int visible, int enabled) : MControl(parent, id, rect, visible, enabled)
{
}

void CArea::SetTransparent(int fromPercent, int toPercent, DWORD color)
{
    // With both percentages 0 the plain fill is drawn; either one nonzero selects the transition.
    m_from = std::clamp(fromPercent, 0, 100);
    m_to = std::clamp(toPercent, 0, 100);
    // Only the low 24 bits are kept, so any top byte of the value is dropped.
    m_color = color & 0xFFFFFF;
    UpdateControl(1);
}

void CArea::SetColor(COLORREF color)
{
    m_color = color & 0xFFFFFF;
    UpdateControl(1);
}

void CArea::SetFrame(int width, ARGB color)
{
    m_frameWidth = std::max(width, 0);
    m_frameColor = color;
    UpdateControl(1);
}

void CArea::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        if (m_from || m_to) {
            // The colour goes onto a temporary canvas of the cell's size and is then blended into
            // the cache. If that canvas cannot be created, the cell keeps the background copied by
            // DrawCells.
            auto solid = Canvas::Create(cell.Width(), cell.Height());
            if (!solid)
                return;
            Face::FillColorRef(*solid, solid->Bounds(), m_color);
            if (m_vertical)
                MRender::DrawVerticalTransition(cache, *solid, cell, solid->Bounds(), m_from, m_to);
            else
                MRender::DrawHorizontalTransition(cache, *solid, cell, solid->Bounds(), m_from, m_to);
            return;
        }
        Rect fill = cell;
        if (m_frameWidth > 0) {
            // The whole cell takes the frame colour first, so the inset fill leaves only its edge
            // visible.
            MRender::DrawColor(cache, cell, m_frameColor);
            fill.DeflateRect(1, 1); // the frame is always one pixel wide
        }
        Face::FillColorRef(cache, fill, m_color);
    });
}

namespace {
const ControlRegistration kArea{Reg::Untitled<CArea>(L"CArea", EnabledArg::Forced)};
} // namespace

} // namespace Lumo
