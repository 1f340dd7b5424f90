/*
 * Implements check, radio and switch buttons that keep a check value and a face state, and paint
 * the face as cells cached by Face::DrawCells. Mouse handlers move the face through pressed and
 * hover states, and a click inside toggles the check and sends MN_CLICK. The space key goes
 * through OnSpace and sends MN_CHECK with the new value. CRadioButton reuses the check button but
 * clears other radio buttons of the same m_group, and CSwitchButton draws one of two image strips
 * by its check.
 */
#include "lumo/CCheckButton.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

namespace Lumo {
namespace {
// OnControlKeyDown compares against this key code; only this key, with flags 0, toggles the
// button.
constexpr UINT kSpace = 32;
} // namespace

CCheckButton::CCheckButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled)
{
    m_tabStop = 1;
    // Eight faces, matching the eight cells DrawControl asks DrawCells to cache.
    m_imageCount = 8;
    m_state = enabled ? CHECK_NORMAL : CHECK_DISABLED;
}

// Face::SetFaceState repaints with UpdateControl(0) only when the state actually changes.
void CCheckButton::SetState(int state) { Face::SetFaceState(*this, m_state, state); }

int CCheckButton::SetCheck(int check)
{
    // A disabled button ignores the request and reports its current check.
    if (!m_enabled)
        return m_check;
    check = check ? 1 : 0;
    const bool changed = check != m_check;
    m_check = check;
    // m_state is recomputed on every call, but UpdateControl(0) runs only when the check changed.
    m_state = Resting(false);
    if (changed)
        UpdateControl(0);
    return m_check;
}

void CCheckButton::DrawControl(Canvas& dc, Rect)
{
    // When disabled, the face comes from the check alone, so a leftover hover or pressed value in
    // m_state is never shown.
    const int shown = m_enabled ? m_state : (m_check ? CHECK_CHECKED_DISABLED : CHECK_DISABLED);
    Face::DrawCells(*this, dc, 8, shown, [&](Canvas& cache, int cell, const Rect& r) {
        int textLeft = r.left;
        if (m_image) {
            Face::DrawFrameAt(cache, m_image, cell, Point(r.left, r.top + (r.Height() - m_image->height) / 2));
            textLeft += m_image->frameWidth + kTitleGap;
        }
        // The cell index, not m_enabled, decides the text colour, because all eight cells are
        // painted into the cache at once.
        const bool disabled = cell == CHECK_DISABLED || cell == CHECK_CHECKED_DISABLED;
        MRender::DrawString(cache, m_title, Rect(textLeft, r.top, r.right, r.bottom), GetFontSpec(),
                            disabled ? kDisabledText : m_textColor, DT_LEFT, DT_VCENTER);
    });
}

int CCheckButton::SetControlFocus(int focus)
{
    MControl::SetControlFocus(focus);
    // OnControlKeyDown acts only while m_focusFlag is set.
    m_focusFlag = focus ? 1 : 0;
    UpdateControl(1);
    return 0;
}

void CCheckButton::SetControlEnabled(int enabled)
{
    MControl::SetControlEnabled(enabled);
    m_state = enabled ? Resting(false) : (m_check ? CHECK_CHECKED_DISABLED : CHECK_DISABLED);
}

int CCheckButton::OnControlMouseMove(UINT, Point pt)
{
    // While a press that began inside is held, hover changes are ignored and the pressed face
    // stays.
    if (!m_enabled || m_pressedInside)
        return 0;
    const bool inside = m_rect.PtInRect(pt);
    SetState(Resting(inside));
    return inside ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    m_pressedInside = 1;
    if (m_check)
        m_focusFlag = 1;
    SetState(m_check ? CHECK_CHECKED_PRESSED : CHECK_PRESSED);
    return 1;
}

int CCheckButton::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    const bool inside = m_rect.PtInRect(pt);
    // A click needs both the press and the release inside; releasing outside only clears the
    // press.
    if (inside && m_pressedInside) {
        m_pressedInside = 0;
        // OnClick's handler may delete this object, so nothing is touched once alive reports it
        // gone.
        const LifeWatch alive = Watch();
        OnClick();
        if (!alive)
            return 1; // the click's handler removed the button
    }
    m_pressedInside = 0;
    SetState(Resting(inside));
    return 1;
}

void CCheckButton::OnClick()
{
    // OnClick toggles directly, skipping SetCheck's enabled test and repaint. MN_CLICK carries no
    // value, unlike OnSpace's MN_CHECK.
    m_check = !m_check;
    SendMessageW(MN_CLICK, 0, 0);
}

void CCheckButton::OnSpace()
{
    SetCheck(!m_check);
    SendMessageW(MN_CHECK, 0, m_check);
}

int CCheckButton::OnControlKeyDown(UINT key, UINT, UINT flags)
{
    // Only a bare space press acts, and only while the button is focused and enabled.
    if (key != kSpace || flags != 0 || !m_focusFlag || !m_enabled)
        return 0;
    OnSpace();
    return 1;
}

// ---- CRadioButton ----

CRadioButton::CRadioButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : CCheckButton(parent, id, rect, title, visible, enabled)
{
}

int CRadioButton::SetCheck(int check)
{
    // Siblings are cleared only when this call changed the check, including when a checked radio
    // is set to 0.
    const int before = m_check;
    CCheckButton::SetCheck(check);
    if (m_check != before)
        ResetGroupCheck();
    return m_check;
}

void CRadioButton::SetControlCheck(int check)
{
    // Sets the check without the enabled test, group clearing or messages that SetCheck and
    // OnClick apply.
    m_check = check ? 1 : 0;
    m_state = m_enabled ? Resting(false) : (m_check ? CHECK_CHECKED_DISABLED : CHECK_DISABLED);
    UpdateControl(0);
}

void CRadioButton::ResetGroupCheck()
{
    // The siblings are the parent control's children when the parent is an MControl, otherwise the
    // manager's list; with neither, nothing is cleared.
    ControlList* siblings = nullptr;
    if (auto* owner = dynamic_cast<MControl*>(m_parent))
        siblings = &owner->GetControls();
    else if (m_manager)
        siblings = &m_manager->GetControls();
    if (!siblings)
        return;
    siblings->ForEach([&](MControl* c) {
        if (c == this || !c->IsClass(L"RadioButton"))
            return false;
        auto* other = static_cast<CRadioButton*>(c);
        // Matching radios are unchecked and given the plain normal or disabled face directly,
        // bypassing SetFaceState.
        if (other->m_group == m_group) {
            other->m_check = 0;
            other->m_state = other->m_enabled ? CHECK_NORMAL : CHECK_DISABLED;
            other->UpdateControl(0);
        }
        return false;
    });
}

void CRadioButton::OnClick()
{
    // A click always checks a radio button and never unchecks it; space does the same through
    // SetCheck(1).
    m_check = 1;
    ResetGroupCheck();
    SendMessageW(MN_CLICK, 0, 0);
}

void CRadioButton::OnSpace()
{
    SetCheck(1);
    SendMessageW(MN_CHECK, 0, m_check);
}

// ---- CSwitchButton ----

CSwitchButton::CSwitchButton(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    m_tabStop = 1;
    // The switch faces are 0 resting, 1 hover, 2 pressed and 3 disabled, as the handlers below set
    // them.
    m_state = enabled ? 0 : 3;
}

int CSwitchButton::SetImage(const wchar_t* offImage, const wchar_t* onImage, int frames)
{
    // The on strip loads first; if either strip fails, m_on stays as it was and 0 is returned.
    const ImgResInfo* on = Face::LoadStrip(m_manager, onImage, frames);
    if (!on || !MControlFont::SetImage(offImage, frames))
        return 0;
    m_on = on;
    UpdateControl(1);
    return 1;
}

void CSwitchButton::SetCheck(int check)
{
    m_check = check ? 1 : 0;
    UpdateControl(0);
}

void CSwitchButton::DrawControl(Canvas& dc, Rect)
{
    // Cells 0..3 off, 4..7 on.
    const int shown = (m_check ? 4 : 0) + (m_enabled ? m_state : 3);
    // For example, checked and hovered gives 4 + 1 = 5, which draws frame 1 of the on strip.
    Face::DrawCells(*this, dc, 8, shown, [&](Canvas& cache, int cell, const Rect& r) {
        Face::DrawFrame(cache, cell >= 4 ? m_on : m_image, cell % 4, r);
    });
}

void CSwitchButton::SetControlEnabled(int enabled)
{
    MControl::SetControlEnabled(enabled);
    m_state = enabled ? 0 : 3;
}

void CSwitchButton::SetState(int state) { Face::SetFaceState(*this, m_state, state); }

int CSwitchButton::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled || m_pressed)
        return 0;
    const bool inside = m_rect.PtInRect(pt);
    SetState(inside ? 1 : 0);
    return inside ? 1 : 0;
}

int CSwitchButton::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    SetState(2);
    return 1;
}

int CSwitchButton::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // Taken before SetState overwrites the pressed state 2 that marks a press begun inside.
    const bool click = m_state == 2 && m_rect.PtInRect(pt);
    SetState(m_rect.PtInRect(pt) ? 1 : 0);
    if (click) {
        m_check = !m_check;
        UpdateControl(0);
        SendMessageW(MN_CLICK, 0, m_check);
    }
    return 1;
}

namespace {
const ControlRegistration kCheck{Reg::Titled<CCheckButton>(L"CCheckButton")};
const ControlRegistration kRadio{Reg::Titled<CRadioButton>(L"CRadioButton")};
const ControlRegistration kSwitch{Reg::Untitled<CSwitchButton>(L"CSwitchButton")};
} // namespace

} // namespace Lumo
