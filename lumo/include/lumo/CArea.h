#pragma once
#include "lumo/MControl.h"

namespace Lumo {

// A filled rectangle: an opaque colour with an optional one-pixel frame, or the colour
// laid over the background with an alpha that runs from one percentage to another.
class CArea : public MControl {
public:
    CArea(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    // Colour (COLORREF) and the alpha ramp in percent, top to bottom (or left to right).
    void SetTransparent(int fromPercent, int toPercent, DWORD color);
    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_color; }
    // A non-zero width draws a one-pixel frame of the colour around the fill.
    void SetFrame(int width, ARGB color);
    void SetDirection(int vertical) { m_vertical = vertical; }

    void DrawControl(Canvas& dc, Rect clip) override;

private:
    COLORREF m_color = 0xFFFFFF;
    int m_from = 80;
    int m_to = 80;
    int m_vertical = 1;
    int m_frameWidth = 0;
    ARGB m_frameColor = 0xFF050505;
};

// A text area: the same operations as an area.
class CTextArea : public CArea {
public:
    using CArea::CArea;
};

} // namespace Lumo
