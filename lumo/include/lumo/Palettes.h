#pragma once
#include "lumo/ColorWheel.h"
#include "lumo/MControlFont.h"
#include "lumo/MPanel.h"

namespace Lumo {

class CColorButton;

// Colour wheel picked by pointing: the wheel image stretched over the control; the thumb
// follows presses and drags within kRadius of the centre and reports MN_COLORCHANGED
// with lParam the colour under it.
class CirclePalette : public MControlFont {
public:
    static constexpr int kRadius = 65;
    static constexpr int kThumb = 10;
    static constexpr int kDragStep = 6;

    CirclePalette(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    COLORREF GetColor() const { return m_color; }
    Rect GetThumbRect() const { return m_thumb; }
    // Moves the thumb to a point; ignored farther than kRadius from the centre.
    bool MoveThumb(Point pt);
    // The colour the wheel shows at a point of the control.
    COLORREF ColorAt(Point pt) const;

    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlRect(Rect rect) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

private:
    Rect m_thumb;
    Point m_last;
    int m_state = 0; // 2 while dragging
    COLORREF m_color = 0x0000FF;
};

// Colour spectrum: hue from left to right, saturation falling from top to bottom over the
// pallet height; a thumb marks the chosen colour; presses and drags report MN_COLORCHANGED.
class MPalette : public MControlFont {
public:
    MPalette(MObject* parent, UINT id, Rect rect, int visible = 1);

    int SetThumbImage(const wchar_t* path);
    void SetPalletHeight(int height);
    void SetSelectColor(COLORREF color);
    COLORREF GetSelectColor() const { return m_color; }
    Point GetThumbPoint() const { return m_point; }

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

private:
    int PalletHeight() const;
    void Pick(Point pt);

    const ImgResInfo* m_thumbImage = nullptr;
    int m_palletHeight = 0; // 0: the control's height
    Point m_point;          // relative to the control's top-left corner
    COLORREF m_color = 0x0000FF;
    bool m_dragging = false;
};

// A colour chooser: a spectrum, a row of preset colours ("clr_palette_group"), a swatch of
// the chosen colour ("clr_sel_group") and its hexadecimal text ("%02x%02x%02x") in an edit
// field. Every change reports MN_COLORCHANGED with lParam the colour.
class CColorPalette : public MPanel {
public:
    static constexpr UINT kPaletteId = 1001;
    static constexpr UINT kFirstPresetId = 1010;
    static constexpr int kPresets = 8;
    static constexpr UINT kSwatchId = 1020;
    static constexpr UINT kEditId = 1030;
    static constexpr UINT kHashId = 1031;

    CColorPalette(MObject* parent, UINT id, Rect rect, int visible = 1);

    void SetSelectColor(COLORREF color);
    COLORREF GetSelectColor() const { return m_color; }
    // "rrggbb" for a colour.
    static std::wstring HexText(COLORREF color);
    // The colour of "rrggbb" (an optional leading '#'); false for anything else.
    static bool ParseHex(const std::wstring& text, COLORREF& color);

    void InitControl(PaintManager* manager) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;

private:
    void Build();
    void Choose(COLORREF color, bool fromEdit);

    MPalette* m_palette = nullptr;
    CColorButton* m_swatch = nullptr;
    MControl* m_edit = nullptr;
    COLORREF m_color = 0x0000FF;
    bool m_built = false;
};

} // namespace Lumo
