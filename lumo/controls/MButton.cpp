/*
 * Implements the push-button family that is built over a four-state face (normal, hover, pressed,
 * disabled), each state drawn as a cell of a cached strip through Face::DrawCells. Mouse handlers
 * move the state through SetState. Each real change calls OnStateChanged, which subclasses use to
 * show or hide a hint bubble through ShowBubble and the owning dialog's MAirBladder. Subclasses
 * differ in PaintCell (what a cell shows), ShownCell (which cell is on screen) and a few input
 * hooks. Each type is registered by its class name so windows can create it with CreateControl.
 */
#include "lumo/MButton.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MAirBladder.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/MWindow.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {

MButton::MButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled)
{
    m_hAlign = DT_CENTER;
    m_state = enabled ? BUTTON_NORMAL : BUTTON_DISABLED;
}

// Leaves no bubble of this button on screen after it is gone; the call returns at once if none was
// shown.
MButton::~MButton() { ShowBubble(false, L"", Point(), AIRBLADDER_LEFT); }

void MButton::ShowBubble(bool show, const std::wstring& text, Point clientPoint, AIRBLADDER_TYPE type)
{
    // Hiding when this button showed nothing is a no-op, so it never hides a bubble that another
    // control owns.
    if (!show && !m_bubbleShown)
        return;
    MAirBladder* bubble = MAirBladder::ForControl(this);
    MWindow* window = m_manager ? m_manager->GetMDialog() : nullptr;
    if (!bubble || !window)
        return;
    // Asking to show with empty text is treated as hiding.
    if (show && !text.empty()) {
        bubble->SetAirBladderMsg(text.c_str(), window->ClientToScreen(clientPoint), type);
        m_bubbleShown = true;
    } else if (m_bubbleShown) {
        bubble->Hide();
        m_bubbleShown = false;
    }
}

int MButton::SetIconImage(const wchar_t* path, int frames)
{
    const ImgResInfo* info = Face::LoadStrip(m_manager, path, frames);
    // On failure the previous icon stays.
    if (!info)
        return 0;
    m_icon = info;
    m_iconWidth = info->frameWidth;
    m_iconHeight = info->height;
    UpdateControl(1);
    return 1;
}

void MButton::SetFrameSize(int size)
{
    // Negative sizes become 0, and 0 makes DrawFrame stretch the frame instead of drawing a
    // nine-grid.
    m_frameSize = std::max(size, 0);
    UpdateControl(1);
}

void MButton::SetTextRect(Rect rect)
{
    m_textRect = rect;
    UpdateControl(1);
}

Rect MButton::TextRect(const Rect& cellRect) const
{
    // An empty text rect means the whole cell. Otherwise the rect is relative to the cell, because
    // the cache holds the cells side by side. For example, (10,0,50,20) in a cell starting at
    // x=160 becomes (170,0,210,20).
    if (m_textRect.IsRectEmpty())
        return cellRect;
    Rect r = m_textRect;
    r.OffsetRect(cellRect.left, cellRect.top);
    return r;
}

void MButton::PaintTitle(Canvas& cache, int cell, const Rect& area, ARGB color) const
{
    if (m_title.empty())
        return;
    Rect r = area;
    // The pressed cell nudges the title down-right by one pixel to look pushed in.
    if (cell == BUTTON_PRESSED)
        r.OffsetRect(1, 1);
    MRender::DrawString(cache, m_title, r, GetFontSpec(), color, m_hAlign, DT_VCENTER);
}

void MButton::PaintIcon(Canvas& cache, int cell, Point at) const
{
    if (m_icon)
        Face::DrawFrameAt(cache, m_icon, m_icon->frameCount >= 4 ? cell : 0, at);
}

void MButton::PaintCell(Canvas& cache, int cell, const Rect& cellRect)
{
    Face::DrawFrame(cache, m_image, cell, cellRect, m_frameSize);
    const ARGB color = cell == BUTTON_DISABLED ? kDisabledText : m_textColor;
    Rect text = TextRect(cellRect);
    if (m_icon) {
        // Icon and title side by side, centred together.
        const int titleWidth = m_title.empty() ? 0 : MRender::MeasureString(m_title, GetFontSpec()).cx;
        const int total = m_iconWidth + (titleWidth ? kIconGap + titleWidth : 0);
        // Example: in a 100-px area with a 16-px icon, a 40-px title and a gap of, say, 4, total
        // is 60 and the icon starts 20 px in. When the group is wider than the area, max keeps it
        // at the left edge.
        const int x = text.left + std::max((text.Width() - total) / 2, 0);
        PaintIcon(cache, cell, Point(x, text.top + (text.Height() - m_iconHeight) / 2));
        // The title then starts after the icon and gap, so its own alignment applies only within
        // the rest of the area.
        text.left = x + m_iconWidth + kIconGap;
        PaintTitle(cache, cell, text, color);
        return;
    }
    PaintTitle(cache, cell, text, color);
}

void MButton::DrawControl(Canvas& dc, Rect)
{
    // All four cells are painted when the cache is rebuilt, and ShownCell picks the one copied to
    // the screen.
    Face::DrawCells(*this, dc, 4, ShownCell(),
                    [&](Canvas& cache, int cell, const Rect& cellRect) { PaintCell(cache, cell, cellRect); });
}

void MButton::SetState(int state)
{
    // An unchanged state neither repaints nor calls OnStateChanged, so the hooks see only real
    // transitions.
    if (state == m_state)
        return;
    m_state = state;
    UpdateControl(0);
    OnStateChanged();
}

void MButton::SetControlEnabled(int enabled)
{
    MControl::SetControlEnabled(enabled);
    // The state is set directly instead of through SetState, so OnStateChanged runs even when the
    // state did not change.
    m_state = enabled ? BUTTON_NORMAL : BUTTON_DISABLED;
    OnStateChanged();
}

int MButton::OnControlMouseMove(UINT, Point pt)
{
    // While the button is pressed, moves are ignored so the pressed face stays put during a drag.
    if (!m_enabled || m_pressed)
        return 0;
    const bool inside = m_rect.PtInRect(pt);
    const int before = m_state;
    SetState(inside ? BUTTON_HOVER : BUTTON_NORMAL);
    // The cursor is switched only when the state flipped, not on every move.
    if (m_manager && before != m_state)
        m_manager->ShowCursor(inside ? CursorKind::Hand : CursorKind::Arrow);
    return inside ? 1 : 0;
}

int MButton::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    if (m_manager)
        m_manager->ShowCursor(CursorKind::Hand);
    SetState(BUTTON_PRESSED);
    // Listeners are told of the press itself; a click is reported only on release.
    SendMessageW(MN_LBUTTONDOWN, 0, 0);
    return 1;
}

int MButton::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // A release outside drops the press with no click.
    if (!m_rect.PtInRect(pt)) {
        SetState(BUTTON_NORMAL);
        return 1;
    }
    // A click needs the press and the release both on this button. A button the down handler never
    // pressed, such as CHelpButton, does not click through this path.
    const bool wasPressed = m_state == BUTTON_PRESSED;
    SetState(BUTTON_HOVER);
    if (wasPressed)
        OnClicked();
    return 1;
}

// ---- CImageButton ----

CImageButton::CImageButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled)
{
}

namespace {
// A button whose hint bubble carries its tooltip text keeps the window's own tip away,
// which would only repeat the text (the routing offers it before this hook runs).
void KeepWindowTipAway(MControl& control)
{
    // Only the tip owned by this control is cleared; another control's tip is left alone.
    PaintManager* manager = control.GetManager();
    if (manager && manager->GetTooltipOwner() == &control)
        manager->ClearTooltip();
}
} // namespace

int CImageButton::OnControlSetCursor(UINT flags, Point pt)
{
    // Only buttons with a bubble mode suppress the window tip.
    if (m_bladderMode != AIRBLADDER_MODE_NONE)
        KeepWindowTipAway(*this);
    return MButton::OnControlSetCursor(flags, pt);
}

void CImageButton::PaintCell(Canvas& cache, int cell, const Rect& cellRect)
{
    // No border is passed, so the frame is stretched over the cell. The icon is drawn just off
    // centre, 2 px right and 4 px up.
    Face::DrawFrame(cache, m_image, cell, cellRect);
    if (m_icon) {
        const Point c = cellRect.CenterPoint();
        PaintIcon(cache, cell, Point(c.x - m_iconWidth / 2 + 2, c.y - m_iconHeight / 2 - 4));
    }
}

void CImageButton::OnStateChanged()
{
    if (m_bladderMode == AIRBLADDER_MODE_NONE)
        return;
    const bool right = m_bladderMode == AIRBLADDER_MODE_RIGHT;
    // In right mode the bubble sits at the button's right edge with its arrow on the left,
    // pointing back. Otherwise it sits at the left edge with its arrow on the right. A state other
    // than hover hides it.
    ShowBubble(m_state == BUTTON_HOVER, m_tooltip, Point(right ? m_rect.right : m_rect.left, m_rect.top + m_rect.Height() / 2),
               right ? AIRBLADDER_LEFT : AIRBLADDER_RIGHT);
}

// ---- CTextButton ----

CTextButton::CTextButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled)
{
}

void CTextButton::SetTextButtonColor(ARGB normal, ARGB hover, ARGB pressed, ARGB disabled)
{
    m_colors[0] = normal;
    m_colors[1] = hover;
    m_colors[2] = pressed;
    m_colors[3] = disabled;
    // The colours are indexed directly by the cell number in PaintCell.
    UpdateControl(1);
}

void CTextButton::PaintCell(Canvas& cache, int cell, const Rect& cellRect)
{
    // Only the title is drawn, with no frame, in the colour for the cell. The clamp keeps a cell
    // outside 0 to 3 inside the array.
    PaintTitle(cache, cell, TextRect(cellRect), m_colors[std::clamp(cell, 0, 3)]);
}

// ---- CIconButton ----

CIconButton::CIconButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled)
{
}

void CIconButton::SetCheck(int check)
{
    // Any non-zero value counts as checked, and re-setting the same value does nothing.
    check = check ? 1 : 0;
    if (check == m_check)
        return;
    m_check = check;
    if (m_check && m_parent) {
        // Checking one unchecks the other icon buttons of its group beside it.
        ControlList* siblings = nullptr;
        // The siblings are the parent control's children, or the window's top-level controls when
        // the parent is not a control.
        if (auto* owner = dynamic_cast<MControl*>(m_parent))
            siblings = &owner->GetControls();
        else if (m_manager)
            siblings = &m_manager->GetControls();
        if (siblings)
            siblings->ForEach([&](MControl* c) {
                auto* other = dynamic_cast<CIconButton*>(c);
                // Groups are compared by string, so buttons with an empty group count as one group
                // here.
                if (other && other != this && other->IsClass(L"IconButton") && other->m_group == m_group &&
                    other->m_check) {
                    other->m_check = 0;
                    other->UpdateControl(0);
                }
                return false;
            });
    }
    UpdateControl(0);
}

int CIconButton::ShownCell() const
{
    if (!m_enabled)
        return BUTTON_DISABLED;
    // A checked button shows the pressed cell whatever the mouse does; disabled wins over both.
    return m_check ? BUTTON_PRESSED : m_state;
}

void CIconButton::PaintCell(Canvas& cache, int cell, const Rect& cellRect)
{
    // A soft plate shows hover and check; the icon sits above the title.
    if (cell == BUTTON_HOVER || cell == BUTTON_PRESSED)
        MRender::DrawRoundRectangle(cache, cellRect, 6, cell == BUTTON_PRESSED ? CurrentTheme().accentDeep : CurrentTheme().surfaceHover,
                                    cell == BUTTON_PRESSED ? CurrentTheme().accent : 0, cell == BUTTON_PRESSED ? 1 : 0);
    // Icon and title are centred as one block. Example: a 60-px cell, a 24-px icon and a 12-px
    // font give a 16-px title and top = (60-24-16)/2 = 10.
    const int titleHeight = m_title.empty() ? 0 : m_fontSize + 4;
    const int top = cellRect.top + (cellRect.Height() - m_iconHeight - titleHeight) / 2;
    PaintIcon(cache, cell, Point(cellRect.left + (cellRect.Width() - m_iconWidth) / 2, top));
    PaintTitle(cache, cell, Rect(cellRect.left, top + m_iconHeight, cellRect.right, top + m_iconHeight + titleHeight),
               cell == BUTTON_DISABLED ? kDisabledText : m_textColor);
}

void CIconButton::OnStateChanged()
{
    if (m_showTips)
        ShowBubble(m_state == BUTTON_HOVER, m_tips, Point(m_rect.CenterPoint().x, m_rect.bottom), AIRBLADDER_TOP);
}

void CIconButton::OnClicked()
{
    // Only grouped buttons check on a click, and they check before the base handler runs, so
    // listeners already see the new check.
    if (!m_group.empty())
        SetCheck(1);
    MButton::OnClicked();
}

// ---- CTimerButton ----

CTimerButton::CTimerButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled)
{
    m_runTimer = 1;
}

int CTimerButton::SetRun(int run)
{
    // A disabled button ignores the request and reports its current run flag.
    if (!m_enabled)
        return m_run;
    m_run = run ? 1 : 0;
    m_secondsLeft = kSeconds;
    // Each call restarts the countdown from kSeconds, even when the button was already running.
    m_started = std::chrono::steady_clock::now();
    UpdateControl(1);
    return m_run;
}

int CTimerButton::OnControlTimer()
{
    if (!m_run)
        return 0;
    const auto elapsed = std::chrono::steady_clock::now() - m_started;
    // The time left is derived from the steady clock rather than from counting ticks, so late or
    // missed ticks do not make it drift. With kSeconds at 60 and 59.4 s elapsed, the cast gives 59
    // and left is 1.
    const int left = kSeconds - int(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    // On expiry the button stops, restores the full count and reports a click as if it had been
    // pressed.
    if (left <= 0) {
        m_run = 0;
        m_secondsLeft = kSeconds;
        UpdateControl(1);
        SendMessageW(MN_CLICK, 0, 0);
        return 1;
    }
    // The control repaints only when the whole-second figure changes.
    if (left != m_secondsLeft) {
        m_secondsLeft = left;
        UpdateControl(1);
    }
    return 1; // still counting: the tick must go on
}

void CTimerButton::PaintCell(Canvas& cache, int cell, const Rect& cellRect)
{
    Face::DrawFrame(cache, m_image, cell, cellRect, m_frameSize);
    std::wstring text = m_title;
    // A running button shows its remaining seconds after the title, e.g. "Send(12s)".
    if (m_run)
        text += L"(" + std::to_wstring(m_secondsLeft) + L"s)";
    Rect r = TextRect(cellRect);
    if (cell == BUTTON_PRESSED)
        r.OffsetRect(1, 1);
    MRender::DrawString(cache, text, r, GetFontSpec(), cell == BUTTON_DISABLED ? kDisabledText : m_textColor, m_hAlign,
                        DT_VCENTER);
}

// ---- CHelpButton ----

CHelpButton::CHelpButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled)
{
}

int CHelpButton::OnControlSetCursor(UINT flags, Point pt)
{
    // The window tip is always cleared for this button, since its bubble carries the tooltip.
    KeepWindowTipAway(*this);
    return MButton::OnControlSetCursor(flags, pt);
}

void CHelpButton::PaintCell(Canvas& cache, int cell, const Rect& cellRect)
{
    Face::DrawFrame(cache, m_image, cell, cellRect);
}

// The press is never taken, so the button does not press or click; it only hovers and shows its
// bubble.
int CHelpButton::OnControlLButtonDown(UINT, Point) { return 0; }

void CHelpButton::OnStateChanged()
{
    // The bubble hangs below the button's left edge, kBubbleDrop below its top.
    ShowBubble(m_state == BUTTON_HOVER, m_tooltip, Point(m_rect.left, m_rect.top + kBubbleDrop), AIRBLADDER_TOP);
}

namespace {
// Each registration makes its class creatable by the given name, as LoadingWnd does for
// "CImageButton".
const ControlRegistration kButton{Reg::Titled<MButton>(L"MButton")};
const ControlRegistration kImageButton{Reg::Titled<CImageButton>(L"CImageButton")};
const ControlRegistration kTextButton{Reg::Titled<CTextButton>(L"CTextButton")};
const ControlRegistration kIconButton{Reg::Titled<CIconButton>(L"CIconButton")};
const ControlRegistration kTimerButton{Reg::Titled<CTimerButton>(L"CTimerButton")};
const ControlRegistration kHelpButton{Reg::Titled<CHelpButton>(L"CHelpButton")};
} // namespace

} // namespace Lumo
