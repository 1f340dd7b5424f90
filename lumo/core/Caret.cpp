/*
 * Keeps one blinking text caret for a paint manager: its rectangle, its owning control and an
 * optional bitmap face. Each change invalidates both the old and the new rectangle, so both are
 * repainted. Show starts or stops a window timer. OnTimer flips the visible phase while the caret
 * is live, and stops the timer once the owner loses focus or the window goes inactive. Draw
 * stretches the bitmap over the rectangle, or fills a solid bar in the owner's text color.
 */
#include "Caret.h"

#include "lumo/MControlFont.h"
#include "lumo/MRender.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"
#include "lumo/Theme.h"

namespace Lumo {

void Caret::Create(const Canvas* bitmap, int width, int height)
{
    m_bitmap.reset();
    if (bitmap) {
        // A copy: the caller's bitmap need not outlive the call.
        m_bitmap = Canvas::Create(bitmap->Width(), bitmap->Height());
        if (m_bitmap)
            m_bitmap->CopyFrom(*bitmap, bitmap->Bounds(), Point(0, 0));
        // A width or height of 0 or less takes the bitmap's size; without a bitmap, each becomes
        // at least 1 pixel.
        if (width <= 0)
            width = bitmap->Width();
        if (height <= 0)
            height = bitmap->Height();
    }
    m_manager.InvalidateRect(m_rect, 0);
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    m_rect = Rect(m_rect.left, m_rect.top, m_rect.left + m_width, m_rect.top + m_height);
    m_manager.InvalidateRect(m_rect, 0);
}

void Caret::SetPos(MControl* edit, int x, int y)
{
    m_manager.InvalidateRect(m_rect, 0);
    m_owner = edit;
    m_rect = Rect(x, y, x + m_width, y + m_height);
    m_manager.InvalidateRect(m_rect, 0);
}

void Caret::Show(int show)
{
    m_shown = show != 0;
    const HWND h = m_manager.GetHwnd();
    if (m_shown) {
        // Showing restarts in the visible phase, so the caret appears at once instead of after the
        // first tick.
        m_on = true;
        if (h)
            SetWindowTimer(h, TIMER_CARET, UINT(GetPlatformBackend().GetCaretBlinkTime()));
    } else {
        m_on = false;
        if (h)
            KillWindowTimer(h, TIMER_CARET);
    }
    m_manager.InvalidateRect(m_rect, 0);
}

bool Caret::Live() const { return m_shown && m_owner && m_owner->IsFocused() && m_manager.IsActive(); }

bool Caret::OnTimer(UINT id)
{
    if (id != TIMER_CARET)
        return false;
    // Once the caret is no longer live, its timer stops, and only Show starts it again.
    if (!Live()) {
        m_on = false;
        if (m_manager.GetHwnd())
            KillWindowTimer(m_manager.GetHwnd(), TIMER_CARET);
    } else {
        m_on = !m_on;
    }
    m_manager.InvalidateRect(m_rect, 0);
    return true;
}

void Caret::Draw(Canvas& dc, const Rect& clip)
{
    if (!m_on || !Live() || !m_rect.Intersects(clip))
        return;
    if (m_bitmap) {
        dc.DrawScaled(*m_bitmap, m_bitmap->Bounds(), m_rect);
        return;
    }
    ARGB color = CurrentTheme().caret;
    if (auto* font = dynamic_cast<MControlFont*>(m_owner))
        color = (font->GetTextColor() & 0x00FFFFFFu) | 0xFE000000u;
    MRender::DrawColor(dc, m_rect, color);
}

void Caret::Forget(const MControl* control)
{
    // Lets a departing control clear itself as owner, so Live and Draw stop consulting it.
    if (m_owner == control) {
        m_owner = nullptr;
        m_on = false;
    }
}

} // namespace Lumo
