/*
 * Implements a colour swatch button and CColorSelect, a panel of swatch buttons. A swatch keeps a
 * 24-bit colour, a check that clears other visible, enabled swatches of its group, and a face
 * state from 0 to 3. It paints four cached cells: a bordered swatch, or an image or inset colour
 * with a ring for hover and disabled. CColorSelect creates and lays out the buttons in a row and
 * turns a button's MN_LBUTTONDOWN into MN_COLORCHANGED. SetSelectColor checks each button whose
 * colour matches.
 */
#include "lumo/CColorButton.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <cairo.h>

namespace Lumo {

CColorButton::CColorButton(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    // Faces: 0 resting, 1 hover, 2 pressed or checked, 3 disabled.
    m_state = enabled ? 0 : 3;
}

void CColorButton::SetColor(DWORD color)
{
    color &= 0xFFFFFF;
    // An unchanged colour causes no repaint.
    if (color == m_color)
        return;
    m_color = color;
    UpdateControl(1);
}

int CColorButton::SetCheck(int check)
{
    if (!m_enabled)
        return m_check;
    check = check ? 1 : 0;
    // m_state follows the request even when the check is unchanged; the group reset and repaint
    // happen only on a change.
    m_state = check ? 2 : 0;
    if (check != m_check) {
        m_check = check;
        ResetGroupCheck();
        UpdateControl(0);
    }
    return m_check;
}

void CColorButton::SetControlCheck(int check)
{
    // Sets the check with no enabled test, group reset or face change.
    m_check = check ? 1 : 0;
    UpdateControl(0);
}

void CColorButton::SetVisibleBorder(bool visible)
{
    m_border = visible;
    UpdateControl(1);
}

void CColorButton::ResetGroupCheck()
{
    ControlList* siblings = nullptr;
    if (auto* owner = dynamic_cast<MControl*>(m_parent))
        siblings = &owner->GetControls();
    else if (m_manager)
        siblings = &m_manager->GetControls();
    if (!siblings)
        return;
    siblings->ForEach([&](MControl* c) {
        // Unlike radio buttons, hidden or disabled swatches are skipped and keep their check.
        if (c == this || !c->IsVisible() || !c->IsEnabled() || !c->IsClass(L"ColorButton"))
            return false;
        auto* other = static_cast<CColorButton*>(c);
        if (other->m_group == m_group) {
            other->m_check = 0;
            other->m_state = 0;
            other->UpdateControl(0);
        }
        return false;
    });
}

void CColorButton::DrawControl(Canvas& dc, Rect)
{
    // A checked swatch shows cell 2 even when disabled, ahead of the hover and disabled faces.
    const int shown = m_check ? 2 : (m_enabled ? m_state : 3);
    Face::DrawCells(*this, dc, 4, shown, [&](Canvas& cache, int cell, const Rect& r) {
        // The bordered face is a light one-pixel edge, a dark two-pixel ring and the swatch inset
        // by 3. It returns before the state ring, so all four cells look the same.
        if (m_border) {
            Face::FillColorRef(cache, r, kBorderLight);
            Rect ring = r;
            ring.DeflateRect(1, 1);
            Face::FillColorRef(cache, ring, kBorderDark);
            Rect swatch = r;
            swatch.DeflateRect(3, 3);
            Face::FillColorRef(cache, swatch, m_color);
            return;
        }
        // An image replaces the colour entirely; without one, the colour is inset by 2 pixels.
        if (m_image) {
            Face::DrawFrame(cache, m_image, 0, r);
        } else {
            Rect swatch = r;
            swatch.DeflateRect(2, 2);
            Face::FillColorRef(cache, swatch, m_color);
        }
        // Cells 1 and 2 get kHotRing and cell 3 kDisabledRing, stroked 2 pixels wide and 2 pixels
        // inside the edge. The save and restore keep this source and width out of later cairo
        // drawing.
        if (cell >= 1) {
            const ARGB ring = cell == 3 ? kDisabledRing : kHotRing;
            cairo_t* cr = cache.Cairo();
            cairo_save(cr);
            cairo_set_source_rgba(cr, RedOf(ring) / 255.0, GreenOf(ring) / 255.0, BlueOf(ring) / 255.0,
                                  AlphaOf(ring) / 255.0);
            cairo_set_line_width(cr, 2);
            cairo_rectangle(cr, r.left + 2, r.top + 2, r.Width() - 4, r.Height() - 4);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    });
}

void CColorButton::SetControlEnabled(int enabled)
{
    MControl::SetControlEnabled(enabled);
    m_state = enabled ? 0 : 3;
}

void CColorButton::SetState(int state) { Face::SetFaceState(*this, m_state, state); }

int CColorButton::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled || m_pressed)
        return 0;
    const bool inside = m_rect.PtInRect(pt);
    // The cursor changes only when the face state changed, so repeated moves inside do not set it
    // again.
    if (!Face::SetFaceState(*this, m_state, inside ? 1 : 0))
        return 0;
    if (m_manager)
        m_manager->ShowCursor(inside ? CursorKind::Hand : CursorKind::Arrow);
    return 1;
}

int CColorButton::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    if (m_manager)
        m_manager->ShowCursor(CursorKind::Hand);
    // Pressing checks the swatch at once and sends MN_LBUTTONDOWN; CColorSelect takes its colour
    // from this message, not from the click.
    m_state = 2;
    m_check = 1;
    ResetGroupCheck();
    UpdateControl(0);
    SendMessageW(MN_LBUTTONDOWN, 0, 0);
    return 1;
}

int CColorButton::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // MN_CLICK is sent only when the release is inside and the pressed state 2 remains.
    if (m_rect.PtInRect(pt) && m_state == 2) {
        SetState(1);
        UpdateControl(0);
        SendMessageW(MN_CLICK, 0, 0);
    } else {
        SetState(0);
    }
    return 1;
}

// ---- CColorSelect ----

namespace {
// A spread of the theme's lighting colours (COLORREF).
constexpr COLORREF kDefaultColors[CColorSelect::kColors] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00,
                                                            0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF};
} // namespace

CColorSelect::CColorSelect(MObject* parent, UINT id, Rect rect, int visible) : MPanel(parent, id, rect, visible, 1)
{
    for (int i = 0; i < kColors; ++i) {
        // Each id is kFirstButtonId plus the index, which OnMessage maps back to the button.
        auto button = std::make_unique<CColorButton>(this, kFirstButtonId + UINT(i), Rect(), 1, 1);
        button->SetColor(kDefaultColors[i]);
        button->SetGroupName(L"clr_palette_group");
        m_buttons[i] = static_cast<CColorButton*>(AddChild(std::move(button), 1));
    }
    Layout();
}

void CColorSelect::SetControlRect(Rect rect)
{
    MPanel::SetControlRect(rect);
    Layout();
}

void CColorSelect::Layout()
{
    // Until the buttons exist there is nothing to place.
    if (!m_buttons[0])
        return;
    // Buttons step by size plus kGap but are squares of side, centred vertically. For example, a
    // width of 100, eight buttons and a gap of 4 give (100 - 28) / 8 = 9.
    const int size = std::max((m_rect.Width() - (kColors - 1) * kGap) / kColors, 1);
    const int side = std::min(size, m_rect.Height());
    for (int i = 0; i < kColors; ++i) {
        const int x = m_rect.left + i * (size + kGap);
        const int y = m_rect.top + (m_rect.Height() - side) / 2;
        m_buttons[i]->SetControlRect(Rect(x, y, x + side, y + side));
    }
}

CColorButton* CColorSelect::GetButton(int index) const
{
    return index >= 0 && index < kColors ? m_buttons[index] : nullptr;
}

void CColorSelect::SetColorIndex(int index, COLORREF color)
{
    if (CColorButton* b = GetButton(index))
        b->SetColor(color);
}

void CColorSelect::SetSelectColor(COLORREF color)
{
    m_selected = color & 0xFFFFFF;
    // Every button whose colour equals the selection is checked, duplicates included, and group
    // logic is bypassed.
    for (CColorButton* b : m_buttons)
        b->SetControlCheck(b->GetColor() == m_selected);
}

int CColorSelect::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    // Button messages stop here. Only MN_LBUTTONDOWN changes the selection; other codes, MN_CLICK
    // among them, are swallowed.
    if (id >= kFirstButtonId && id < kFirstButtonId + kColors) {
        if (code == MN_LBUTTONDOWN) {
            const int index = int(id - kFirstButtonId);
            m_selected = m_buttons[index]->GetColor();
            SendMessageW(MN_COLORCHANGED, UINT(index), LPARAM(m_selected));
        }
        return 1;
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

namespace {
const ControlRegistration kColorButton{Reg::Untitled<CColorButton>(L"CColorButton")};
const ControlRegistration kColorSelect{Reg::VisibleOnly<CColorSelect>(L"CColorSelect")};
} // namespace

} // namespace Lumo
