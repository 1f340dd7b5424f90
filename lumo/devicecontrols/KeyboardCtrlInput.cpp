// The keyboard picture's mouse: hover and tips, clicks, frame selection; and the tick that
// steps the effect preview.
#include "lumo/KeyboardCtrl.h"

#include "lumo/Messages.h"
#include "lumo/Notifications.h"

#include <cstdlib>

namespace Lumo {

// Takes no lock, so callers hold m_lock; the first key in list order containing the point wins,
// and -1 means none.
int KeyboardCtrl::KeyAt(Point pt) const
{
    for (const auto& k : m_keys)
        if (KeyWindowRect(*k).PtInRect(pt))
            return k->index;
    return -1;
}

void KeyboardCtrl::HoverMove(Point pt)
{
    const int before = m_hovered;
    {
        std::lock_guard lock(m_lock);
        if (!m_rect.PtInRect(pt)) {
            m_hovered = -1;
            SetTips(nullptr, Rect(), false);
        } else if (m_hovered >= 0 && m_hovered < int(m_keys.size()) &&
                   KeyWindowRect(*m_keys[std::size_t(m_hovered)]).PtInRect(pt)) {
            KEY_INFO& key = *m_keys[std::size_t(m_hovered)];
            SetTips(&key, KeyWindowRect(key), true);
            return;
        } else {
            m_hovered = -1;
            SetTips(nullptr, Rect(), false);
            // The old tip is hidden first; the new key's tip appears on the next move.
            m_hovered = KeyAt(pt);
        }
    }
    // While the preview animates, the tick repaints, so hover changes wait for it.
    if (m_hovered != before && !m_animated)
        Redraw();
}

void KeyboardCtrl::FrameMove(Point pt)
{
    // Moves within kDragThreshold of the last point on both axes are ignored.
    if (std::abs(pt.x - m_lastPoint.x) <= kDragThreshold && std::abs(pt.y - m_lastPoint.y) <= kDragThreshold)
        return;
    m_lastPoint = pt;
    m_dragging = true;
    // Example: a press at (100,100) and a pointer at (40,130) give the frame (40,100)-(100,130).
    m_frameRect = Rect(std::min(m_pressPoint.x, pt.x), std::min(m_pressPoint.y, pt.y), std::max(m_pressPoint.x, pt.x),
                       std::max(m_pressPoint.y, pt.y));
    const bool empty = m_frameRect.Width() < kMinFrame || m_frameRect.Height() < kMinFrame;
    {
        std::lock_guard lock(m_lock);
        // Every key is rechecked on each move: keys the frame touches are checked and all others
        // cleared; a frame under kMinFrame in either direction checks none.
        for (auto& k : m_keys)
            k->checked = !empty && KeyWindowRect(*k).Intersects(m_frameRect) ? 1 : 0;
    }
    Redraw();
}

void KeyboardCtrl::ClearDrag()
{
    const bool shown = m_dragging;
    m_pressedInside = false;
    m_dragging = false;
    m_frameRect = Rect();
    if (shown)
        Redraw();
}

int KeyboardCtrl::OnControlMouseMove(UINT flags, Point pt)
{
    if (!m_enabled)
        return 0;
    const bool held = (flags & (MK_LBUTTON | MK_RBUTTON)) != 0;
    // Once a press inside arms frame selection, a held button drags; points outside the control
    // are ignored but still claimed.
    if (held && m_frameSelect && m_pressedInside) {
        if (m_rect.PtInRect(pt))
            FrameMove(pt);
        return 1;
    }
    HoverMove(pt);
    return m_rect.PtInRect(pt) ? 1 : 0;
}

int KeyboardCtrl::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    ClearDrag();
    if (!m_rect.PtInRect(pt))
        return 0;
    const int before = m_selected;
    {
        std::lock_guard lock(m_lock);
        // The desktop may press without a move first: the key under the press counts.
        if (m_hovered < 0 || m_hovered >= int(m_keys.size()) ||
            !KeyWindowRect(*m_keys[std::size_t(m_hovered)]).PtInRect(pt))
            m_hovered = KeyAt(pt);
        // The press selects the hovered key, and its point starts any frame drag.
        m_selected = m_hovered;
    }
    m_pressedInside = true;
    m_pressPoint = m_lastPoint = pt;
    if (m_selected != before && !m_animated)
        Redraw();
    return 1;
}

int KeyboardCtrl::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    ClearDrag();
    if (!m_rect.PtInRect(pt))
        return 0;
    DWORD value = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_selected >= 0 && m_selected < int(m_keys.size())) {
            KEY_INFO& key = *m_keys[std::size_t(m_selected)];
            value = key.keyValue;
            if (m_mode == kPaint)
                key.color = key.color == m_customColor ? 0 : m_customColor;
        }
        m_currentKeyValue = value;
    }
    if (m_mode == kPaint)
        Redraw();
    // Sent after the lock is released; with no key, the index is -1 cast to UINT and the value is
    // 0.
    SendMessageW(MN_CLICK, UINT(m_selected), LPARAM(value));
    return 1;
}

int KeyboardCtrl::OnControlRButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_frameSelect)
        return 0;
    if (!m_rect.PtInRect(pt)) {
        ClearDrag();
        return 0;
    }
    m_pressedInside = true;
    m_pressPoint = m_lastPoint = pt;
    return 1;
}

int KeyboardCtrl::OnControlRButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // A finished drag reports MN_FRAMESELECT instead of a click.
    if (m_dragging) {
        ClearDrag();
        SendMessageW(MN_FRAMESELECT, 0, 0);
        return 1;
    }
    m_pressedInside = false;
    if (!m_rect.PtInRect(pt))
        return 0;
    const int before = m_selected;
    DWORD value = 0;
    {
        std::lock_guard lock(m_lock);
        m_hovered = KeyAt(pt);
        m_selected = m_hovered;
        if (m_selected >= 0)
            value = m_keys[std::size_t(m_selected)]->keyValue;
        m_currentKeyValue = value;
    }
    const LifeWatch alive = Watch();
    SendMessageW(MN_RCLICK, UINT(m_selected), LPARAM(value));
    // The handler may destroy the control, so no member is touched once the watch reports it gone.
    if (!alive)
        return 1; // the handler removed the picture
    if (m_selected != before)
        Redraw();
    return 1;
}

int KeyboardCtrl::OnControlTimer()
{
    // Only a preview of several frames moves; anything else answers "not animating" so the
    // window's tick can sleep, and hover and selection repaint at once instead of on the tick.
    if (!m_visible || m_mode != kPreview) {
        m_animated = false;
        return 0;
    }
    {
        std::lock_guard lock(m_lock);
        m_animated = m_frameCount > 1;
        if (!m_animated)
            return 0;
        // Example: divider 4 moves a frame every fourth tick; with 3 frames the sequence runs 0,
        // 1, 2, 0.
        if (++m_tick < m_tickDivider)
            return 1;
        m_currentFrame = (m_currentFrame + 1) % m_frameCount;
        m_tick = 0;
    }
    RedrawChangedKeys();
    return 1;
}

} // namespace Lumo
