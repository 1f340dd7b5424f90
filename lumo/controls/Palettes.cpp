/*
 * Provides three colour pickers. CirclePalette is a hue wheel with a draggable thumb. MPalette is
 * a rectangle with hue across and saturation falling to white downwards. CColorPalette is a panel
 * that builds an MPalette, eight preset CColorButtons, a swatch and a hex edit field. The panel
 * keeps them in agreement through Choose and SetSelectColor. Every user change ends in
 * MN_COLORCHANGED with the colour in lParam. The programmatic SetSelectColor setters move thumbs
 * and text without sending that message.
 */
#include "lumo/Palettes.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/CColorButton.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace Lumo {

namespace {

// Sets the cairo source from an ARGB value, keeping its alpha.
void SetSource(cairo_t* cr, ARGB c)
{
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
}

// Un-premultiplied COLORREF of a canvas pixel.
COLORREF CanvasColor(const Canvas& canvas, int x, int y)
{
    // Pixels are premultiplied ARGB, so each channel is divided back by alpha. For example, alpha
    // 128 with stored red 64 gives 64 * 255 / 128 = 127. A fully transparent pixel gives black.
    const std::uint32_t p = canvas.GetPixel(x, y);
    const int a = int(p >> 24);
    if (a == 0)
        return 0;
    auto un = [&](int c) { return BYTE(std::min(255, c * 255 / a)); };
    return RGB(un(int((p >> 16) & 0xFF)), un(int((p >> 8) & 0xFF)), un(int(p & 0xFF)));
}

} // namespace

// ---- CirclePalette ----

CirclePalette::CirclePalette(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    // The thumb starts 100 pixels right of and 30 pixels below the control's corner.
    m_thumb = Rect(rect.left + 100, rect.top + 30, rect.left + 100 + kThumb, rect.top + 30 + kThumb);
    m_last = m_thumb.CenterPoint();
}

void CirclePalette::SetControlRect(Rect rect)
{
    // The thumb moves by the same offset as the control, so it keeps its place on the wheel.
    m_thumb.OffsetRect(rect.left - m_rect.left, rect.top - m_rect.top);
    m_last = m_thumb.CenterPoint();
    MControl::SetControlRect(rect);
}

COLORREF CirclePalette::ColorAt(Point pt) const
{
    // Read from the wheel itself, never from the screen, where the thumb or a tip may lie
    // over the spot.
    if (m_image && m_image->image && m_rect.Width() > 0 && m_rect.Height() > 0) {
        const Canvas& wheel = m_image->image->Frame();
        // Scales control coordinates into the wheel image's own pixel size, so the pick works even
        // when the image is drawn stretched.
        const int x = (pt.x - m_rect.left) * wheel.Width() / m_rect.Width();
        const int y = (pt.y - m_rect.top) * wheel.Height() / m_rect.Height();
        return CanvasColor(wheel, x, y);
    }
    const Point c = m_rect.CenterPoint();
    // With no image, the colour is computed from the polar position, using half the shorter side
    // as the radius.
    const WheelPoint w = WheelAt(Point(pt.x - c.x, pt.y - c.y), std::min(m_rect.Width(), m_rect.Height()) / 2.0);
    return ColorFromHueSaturation(w.hue, w.saturation);
}

bool CirclePalette::MoveThumb(Point pt)
{
    const Point c = m_rect.CenterPoint();
    const double distance = std::hypot(double(pt.x - c.x), double(pt.y - c.y));
    // Points farther than kRadius from the centre are refused and leave the thumb in place.
    if (distance > kRadius)
        return false;
    const Rect thumb(pt.x - kThumb / 2, pt.y - kThumb / 2, pt.x - kThumb / 2 + kThumb, pt.y - kThumb / 2 + kThumb);
    // m_last is updated even when the thumb does not move, so the drag threshold counts from the
    // newest accepted point.
    m_last = pt;
    if (thumb == m_thumb)
        return true;
    m_thumb = thumb;
    m_color = ColorAt(pt);
    UpdateControl(1);
    SendMessageW(MN_COLORCHANGED, 0, LPARAM(m_color));
    return true;
}

void CirclePalette::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        Face::DrawFrame(cache, m_image, 0, cell);
        // The thumb's offset inside the control is moved into cell coordinates.
        const double x = m_thumb.left - m_rect.left + cell.left, y = m_thumb.top - m_rect.top + cell.top;
        cairo_t* cr = cache.Cairo();
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        cairo_set_line_width(cr, 1.5);
        // Two 8-pixel rings: grey one pixel right and down, white at the thumb's corner.
        SetSource(cr, 0xFE808080);
        cairo_arc(cr, x + 1 + 5, y + 1 + 5, 4, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        SetSource(cr, 0xFEFFFFFF);
        cairo_arc(cr, x + 5, y + 5, 4, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        cairo_restore(cr);
    });
}

int CirclePalette::OnControlMouseMove(UINT, Point pt)
{
    // Only state 2, set by pressing on the thumb, drags.
    if (m_state != 2)
        return 0;
    // Moves shorter than kDragStep on both axes are ignored, which saves redraws and notifications
    // for jitter.
    if (std::abs(pt.x - m_last.x) < kDragStep && std::abs(pt.y - m_last.y) < kDragStep)
        return 0;
    MoveThumb(pt);
    return 0;
}

int CirclePalette::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // A press off the thumb still jumps the thumb to that point, but does not start a drag.
    if (m_thumb.PtInRect(pt))
        m_state = 2;
    MoveThumb(pt);
    return 0;
}

int CirclePalette::OnControlLButtonUp(UINT, Point)
{
    m_state = 0;
    return 0;
}

// ---- MPalette ----

MPalette::MPalette(MObject* parent, UINT id, Rect rect, int visible) : MControlFont(parent, id, rect, L"", visible, 1)
{
}

int MPalette::SetThumbImage(const wchar_t* path)
{
    // Loads a 4-frame strip. On failure it returns 0 and keeps the previous thumb.
    const ImgResInfo* info = Face::LoadStrip(m_manager, path, 4);
    if (!info)
        return 0;
    m_thumbImage = info;
    UpdateControl(1);
    return 1;
}

void MPalette::SetPalletHeight(int height)
{
    m_palletHeight = std::max(height, 0);
    UpdateControl(1);
}

int MPalette::PalletHeight() const
{
    // A height of 0 means the whole control height. A larger value is capped at the control
    // height, and the rows below it are not part of the picker.
    return m_palletHeight > 0 ? std::min(m_palletHeight, m_rect.Height()) : m_rect.Height();
}

void MPalette::SetSelectColor(COLORREF color)
{
    m_color = color & 0xFFFFFF;
    // Back from the colour to its place: hue across, whiteness down.
    const double r = GetRValue(m_color) / 255.0, g = GetGValue(m_color) / 255.0, b = GetBValue(m_color) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double hue = 0;
    if (mx > mn) {
        if (mx == r)
            hue = 60.0 * std::fmod((g - b) / (mx - mn), 6.0);
        else if (mx == g)
            hue = 60.0 * ((b - r) / (mx - mn) + 2.0);
        else
            hue = 60.0 * ((r - g) / (mx - mn) + 4.0);
    }
    // fmod keeps the sign, so a red-maximum colour with b > g comes out negative and is wrapped
    // into 0..360.
    if (hue < 0)
        hue += 360.0;
    const double saturation = mx > 0 ? (mx - mn) / mx : 0;
    m_point = Point(int(std::lround(hue / 360.0 * (m_rect.Width() - 1))),
                    int(std::lround((1.0 - saturation) * (PalletHeight() - 1))));
    // Only moves the thumb. It sends no MN_COLORCHANGED, so CColorPalette can call it without a
    // feedback loop.
    UpdateControl(1);
}

void MPalette::Pick(Point pt)
{
    // The max with 1 keeps a one-pixel-wide or one-pixel-high area from dividing by zero.
    const int w = std::max(m_rect.Width() - 1, 1), h = std::max(PalletHeight() - 1, 1);
    // The point is clamped into the pallet, so a drag past the edge keeps the edge colour.
    m_point = Point(std::clamp(pt.x - m_rect.left, 0, w), std::clamp(pt.y - m_rect.top, 0, h));
    // This is the inverse of SetSelectColor. For example, with w = 360, x = 30 maps to hue 30, and
    // y = 0 maps to full saturation.
    const COLORREF color = ColorFromHueSaturation(360.0 * m_point.x / w, 1.0 - double(m_point.y) / h);
    // The thumb is redrawn on every pick, but the notification goes out only when the colour
    // really changes.
    UpdateControl(1);
    if (color == m_color)
        return;
    m_color = color;
    SendMessageW(MN_COLORCHANGED, 0, LPARAM(m_color));
}

void MPalette::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        const int h = PalletHeight();
        cairo_t* cr = cache.Cairo();
        cairo_save(cr);
        cairo_pattern_t* hue = cairo_pattern_create_linear(cell.left, 0, cell.right, 0);
        // Seven stops at 0, 60 … 360 degrees. The first and last are both red, so the hue wraps
        // smoothly.
        for (int i = 0; i <= 6; ++i) {
            const COLORREF c = ColorFromHueSaturation(60.0 * i, 1.0);
            cairo_pattern_add_color_stop_rgb(hue, i / 6.0, GetRValue(c) / 255.0, GetGValue(c) / 255.0,
                                             GetBValue(c) / 255.0);
        }
        cairo_rectangle(cr, cell.left, cell.top, cell.Width(), h);
        cairo_set_source(cr, hue);
        cairo_fill(cr);
        cairo_pattern_destroy(hue);
        // A white overlay goes from transparent at the top to opaque at the bottom, matching
        // saturation 1 - y / h in Pick.
        cairo_pattern_t* white = cairo_pattern_create_linear(0, cell.top, 0, cell.top + h);
        cairo_pattern_add_color_stop_rgba(white, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(white, 1, 1, 1, 1, 1);
        cairo_rectangle(cr, cell.left, cell.top, cell.Width(), h);
        cairo_set_source(cr, white);
        cairo_fill(cr);
        cairo_pattern_destroy(white);
        cairo_restore(cr);
        const Point at(cell.left + m_point.x, cell.top + m_point.y);
        if (m_thumbImage) {
            Face::DrawFrameAt(cache, m_thumbImage, 0,
                              Point(at.x - m_thumbImage->frameWidth / 2, at.y - m_thumbImage->height / 2));
        } else {
            cairo_save(cr);
            cairo_set_line_width(cr, 2);
            SetSource(cr, 0xFFFFFFFF);
            cairo_arc(cr, at.x, at.y, 5, 0, 2 * std::numbers::pi);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    });
}

int MPalette::OnControlMouseMove(UINT, Point pt)
{
    if (!m_dragging)
        return 0;
    Pick(pt);
    return 1;
}

int MPalette::OnControlLButtonDown(UINT, Point pt)
{
    // Presses below the pallet height are ignored and do not start a drag.
    if (!m_enabled || pt.y - m_rect.top >= PalletHeight())
        return 0;
    m_dragging = true;
    Pick(pt);
    return 1;
}

int MPalette::OnControlLButtonUp(UINT, Point)
{
    m_dragging = false;
    return 1;
}

// ---- CColorPalette ----

namespace {
constexpr COLORREF kPresetColors[CColorPalette::kPresets] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00,
                                                             0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};
constexpr int kRowHeight = 24;
constexpr int kRowGap = 8;
} // namespace

CColorPalette::CColorPalette(MObject* parent, UINT id, Rect rect, int visible) : MPanel(parent, id, rect, visible, 1)
{
}

std::wstring CColorPalette::HexText(COLORREF color)
{
    wchar_t text[8];
    // A buffer of 8 holds six lowercase hex digits plus the terminator, in red, green, blue order.
    std::swprintf(text, 8, L"%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

bool CColorPalette::ParseHex(const std::wstring& text, COLORREF& color)
{
    std::wstring digits = text;
    // One leading '#' is allowed. After that, exactly six hex digits are required, or the colour
    // is left untouched.
    if (!digits.empty() && digits.front() == L'#')
        digits.erase(digits.begin());
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return std::iswxdigit(c); }))
        return false;
    const unsigned long value = std::wcstoul(digits.c_str(), nullptr, 16);
    // The first digit pair is red. For example, "ff8000" gives red 255, green 128, blue 0.
    color = RGB(BYTE(value >> 16), BYTE(value >> 8), BYTE(value));
    return true;
}

void CColorPalette::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // Children need a PaintManager to be created. m_built makes sure they are built only once,
    // even if InitControl runs again.
    if (manager && !m_built)
        Build();
}

void CColorPalette::Build()
{
    m_built = true;
    const Rect r = m_rect;
    // The bottom two rows (presets, then swatch and edit) each take kRowHeight + kRowGap = 32
    // pixels, and the palette gets the rest.
    const int paletteBottom = r.bottom - 2 * (kRowHeight + kRowGap);
    m_palette = static_cast<MPalette*>(CreateControl(L"MPalette", kPaletteId, Rect(r.left, r.top, r.right, paletteBottom)));
    if (m_palette)
        m_palette->SetThumbImage(L"img_palette_thumb.png");
    const int presetsTop = paletteBottom + kRowGap;
    // Each button is step - 6 wide with 6-pixel gaps. For example, width 314 gives step 40, and
    // the last button ends exactly at r.right.
    const int step = (r.Width() + 6) / kPresets;
    for (int i = 0; i < kPresets; ++i) {
        const int x = r.left + i * step;
        auto* b = static_cast<CColorButton*>(CreateControl(L"CColorButton", kFirstPresetId + UINT(i),
                                                           Rect(x, presetsTop, x + step - 6, presetsTop + kRowHeight)));
        if (b) {
            b->SetColor(kPresetColors[i]);
            b->SetGroupName(L"clr_palette_group");
        }
    }
    const int bottomTop = presetsTop + kRowHeight + kRowGap;
    m_swatch = static_cast<CColorButton*>(
        CreateControl(L"CColorButton", kSwatchId, Rect(r.left, bottomTop, r.left + 40, bottomTop + kRowHeight)));
    if (m_swatch) {
        m_swatch->SetGroupName(L"clr_sel_group");
        m_swatch->SetVisibleBorder(true);
    }
    if (auto* hash = static_cast<MText*>(
            CreateControl(L"MText", kHashId, Rect(r.left + 48, bottomTop, r.left + 60, bottomTop + kRowHeight), L"#")))
        hash->SetTextColor(CurrentTheme().text);
    // The edit field is made by name: its class lives beside the other input controls.
    m_edit = CreateControl(L"MEdit", kEditId, Rect(r.left + 62, bottomTop, r.right, bottomTop + kRowHeight));
    // Seeds the swatch and the edit text with the starting colour.
    Choose(m_color, false);
}

// A programmatic set. It updates every child but sends no MN_COLORCHANGED.
void CColorPalette::SetSelectColor(COLORREF color)
{
    m_color = color & 0xFFFFFF;
    if (m_palette)
        m_palette->SetSelectColor(m_color);
    if (m_swatch)
        m_swatch->SetColor(m_color);
    if (auto* edit = dynamic_cast<MControlFont*>(m_edit))
        edit->SetTitle(HexText(m_color).c_str());
}

void CColorPalette::Choose(COLORREF color, bool fromEdit)
{
    m_color = color & 0xFFFFFF;
    if (m_swatch)
        m_swatch->SetColor(m_color);
    // When the change came from the edit field, its text is left alone, so the user's typing is
    // not rewritten while they type.
    if (!fromEdit)
        if (auto* edit = dynamic_cast<MControlFont*>(m_edit))
            edit->SetTitle(HexText(m_color).c_str());
}

int CColorPalette::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    if (id == kPaletteId && code == MN_COLORCHANGED) {
        Choose(COLORREF(lParam), false);
        SendMessageW(MN_COLORCHANGED, 0, LPARAM(m_color));
        return 1;
    }
    if (id >= kFirstPresetId && id < kFirstPresetId + kPresets) {
        // Presets react on button press. The palette thumb is moved to match, which sends nothing
        // back.
        if (code == MN_LBUTTONDOWN)
            if (auto* b = dynamic_cast<CColorButton*>(GetControl(id))) {
                Choose(b->GetColor(), false);
                if (m_palette)
                    m_palette->SetSelectColor(m_color);
                SendMessageW(MN_COLORCHANGED, 0, LPARAM(m_color));
            }
        return 1;
    }
    if (id == kEditId && (code == MN_TEXTCHANGED || code == MN_EDITEND)) {
        COLORREF color = 0;
        auto* edit = dynamic_cast<MControlFont*>(m_edit);
        // Text that does not parse, or that matches the current colour, is ignored. Partly typed
        // text therefore changes nothing.
        if (edit && ParseHex(edit->GetTitle(), color) && color != m_color) {
            Choose(color, true);
            if (m_palette)
                m_palette->SetSelectColor(m_color);
            SendMessageW(MN_COLORCHANGED, 0, LPARAM(m_color));
        }
        return 1;
    }
    // Every other message from the swatch, the "#" label and the edit field is consumed here
    // rather than passed to MPanel.
    if (id == kSwatchId || id == kHashId || id == kEditId)
        return 1;
    return MPanel::OnMessage(id, code, wParam, lParam);
}

namespace {
const ControlRegistration kCircle{Reg::Untitled<CirclePalette>(L"CirclePalette", EnabledArg::Forced)};
const ControlRegistration kPalette{Reg::VisibleOnly<MPalette>(L"MPalette")};
const ControlRegistration kColorPalette{Reg::VisibleOnly<CColorPalette>(L"CColorPalette")};
} // namespace

} // namespace Lumo
