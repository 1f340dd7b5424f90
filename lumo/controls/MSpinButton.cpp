/*
 * A numeric spin field. The value is drawn as text on the left, with two CImageButton children
 * stacked at the right edge. Values stay within m_min..m_max. Step is the path for user changes
 * and sends MN_VALUECHANGED only when the value changes; SetCurValue and SetRange change it
 * silently. Button presses arrive through OnMessage, while the wheel and the Up/Down keys step
 * directly. CSpinButton adds typing: digits are appended, Backspace drops the last digit, and the
 * length is bounded by m_limit.
 */
#include "lumo/MSpinButton.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MButton.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/Notifications.h"

#include <algorithm>

namespace Lumo {
namespace {
constexpr UINT kBackspace = 8;
constexpr UINT kUp = 38;
constexpr UINT kDown = 40;
} // namespace

MSpinButton::MSpinButton(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled)
{
    m_tabStop = 1;
    m_textColor = CurrentTheme().text;
    // The buttons are handed to AddChild as unique_ptrs, and m_up and m_down keep only the
    // returned pointers.
    m_up = static_cast<CImageButton*>(AddChild(std::make_unique<CImageButton>(this, kUpId, Rect(), L"", 1, 1), 1));
    m_down = static_cast<CImageButton*>(AddChild(std::make_unique<CImageButton>(this, kDownId, Rect(), L"", 1, 1), 1));
    LayoutButtons();
}

void MSpinButton::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    if (!manager)
        return;
    // Skin images are set only after the base init and only when there is a manager.
    m_up->SetImage(L"img_spin_up.png", 4);
    m_down->SetImage(L"img_spin_down.png", 4);
}

void MSpinButton::SetControlRect(Rect rect)
{
    MPanel::SetControlRect(rect);
    LayoutButtons();
}

void MSpinButton::LayoutButtons()
{
    // The guard lets LayoutButtons run from SetControlRect before both buttons exist.
    if (!m_up || !m_down)
        return;
    const Rect r = m_rect;
    // For example, a height of 25 puts mid at top + 12, so the up button is 12 px high and the
    // down button 13.
    const int mid = r.top + r.Height() / 2;
    m_up->SetControlRect(Rect(r.right - kButtonWidth, r.top, r.right, mid));
    m_down->SetControlRect(Rect(r.right - kButtonWidth, mid, r.right, r.bottom));
}

void MSpinButton::SetRange(int min, int max)
{
    m_min = min;
    m_max = std::max(min, max);
    m_value = std::clamp(m_value, m_min, m_max);
    UpdateControl(1);
}

void MSpinButton::SetCurValue(int value)
{
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    UpdateControl(1);
}

void MSpinButton::SetLimitLength(int digits)
{
    // The limit is at least one character.
    m_limit = std::max(digits, 1);
    UpdateControl(1);
}

void MSpinButton::Step(long long value)
{
    // Callers pass long long so that value ± 1 or value * 10 cannot overflow int before the clamp.
    const int within = int(std::clamp<long long>(value, m_min, m_max));
    if (within == m_value)
        return;
    m_value = within;
    UpdateControl(1);
    SendMessageW(MN_VALUECHANGED, 0, 0);
}

std::wstring MSpinButton::ShownText() const
{
    std::wstring text = std::to_wstring(m_value);
    // Longer text keeps only its last m_limit characters. For example, 12345 with a limit of 3
    // shows 345.
    if (int(text.size()) > m_limit)
        text = text.substr(text.size() - std::size_t(m_limit));
    return text;
}

void MSpinButton::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        // The field stops 2 px before the buttons, and its border turns to the accent colour while
        // focused.
        const Rect field(cell.left, cell.top, cell.right - kButtonWidth - 2, cell.bottom);
        const Theme& theme = CurrentTheme();
        MRender::DrawRoundRectangle(cache, field, 4, theme.surface, m_focused ? theme.accent : theme.line, 1);
        MRender::DrawString(cache, ShownText(), Rect(field.left + 8, field.top, field.right - 6, field.bottom),
                            GetFontSpec(), m_enabled ? m_textColor : CurrentTheme().disabledText, DT_LEFT, DT_VCENTER);
    });
}

int MSpinButton::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    // Messages from its own buttons are consumed whatever their code. Only MN_LBUTTONDOWN on an
    // enabled control steps the value.
    if ((id == kUpId || id == kDownId) && GetControl(id)) {
        if (code == MN_LBUTTONDOWN && m_enabled)
            Step(static_cast<long long>(m_value) + (id == kUpId ? 1 : -1));
        return 1;
    }
    return MPanel::OnMessage(id, code, wParam, lParam);
}

int MSpinButton::OnControlScroll(int, UINT flags, Point)
{
    if (!m_enabled)
        return 0;
    Step(static_cast<long long>(m_value) + (flags == 1 ? -1 : 1));
    return 1;
}

int MSpinButton::OnControlKeyDown(UINT key, UINT, UINT flags)
{
    // Only plain keys (flags 0) and only Up or Down are handled; everything else returns 0.
    if (!m_enabled || flags != 0 || (key != kUp && key != kDown))
        return 0;
    Step(static_cast<long long>(m_value) + (key == kUp ? 1 : -1));
    return 1;
}

// ---- CSpinButton ----

CSpinButton::CSpinButton(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MSpinButton(parent, id, rect, visible, enabled)
{
}

// Claims presses when enabled but does nothing else with them.
int CSpinButton::OnControlLButtonDown(UINT, Point) { return m_enabled ? 1 : 0; }

int CSpinButton::OnControlKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_enabled || flags != 0)
        return 0;
    if (key >= '0' && key <= '9') {
        std::wstring text = std::to_wstring(m_value);
        // A value of 0 counts as no digits, so typing replaces the zero. For example, 0 then 7
        // gives 7. A minus sign counts towards the length limit.
        if (m_value == 0)
            text.clear();
        if (int(text.size()) >= m_limit)
            return 1;
        // The digit appended to the shown number; past the range of int it stops at the range's end.
        Step(static_cast<long long>(m_value) * 10 + (m_value < 0 ? -1 : 1) * int(key - '0'));
        return 1;
    }
    if (key == kBackspace) {
        // Division truncates towards zero. For example, 123 becomes 12 and -7 becomes 0.
        Step(m_value / 10);
        return 1;
    }
    return MSpinButton::OnControlKeyDown(key, repeat, flags);
}

namespace {
const ControlRegistration kSpin{Reg::Untitled<MSpinButton>(L"MSpinButton")};
const ControlRegistration kSpinEdit{Reg::Untitled<CSpinButton>(L"CSpinButton")};
} // namespace

} // namespace Lumo
