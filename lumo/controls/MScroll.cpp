/*
 * A scroll bar whose thumb runs along a track. The position runs from 0 to m_range, and the
 * thumb's length follows the visible/total ratio with a floor of kMinThumb. TrackLength,
 * ThumbLength and GetThumbRect recompute the geometry from m_rect on every call. The mouse
 * handlers turn pointer positions into positions through MoveTo, which sends MN_POSCHANGED only
 * when the position changes. m_state picks which of four face cells is shown: 0 idle, 1 thumb
 * hovered, 2 pressed, 3 disabled. m_grab holds the pointer's offset inside the thumb while
 * dragging and -1 after a release.
 */
#include "lumo/MScroll.h"

#include "FaceCache.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {

MScroll::MScroll(MObject* parent, UINT id, Rect rect, bool vertical, int visible)
    : MControlFont(parent, id, rect, L"", visible, 1), m_vertical(vertical)
{
}

void MScroll::InitControl(PaintManager* manager)
{
    if (!manager)
        return;
    const wchar_t* path = m_vertical ? L"img_scroll_v.png" : L"img_scroll_h.png";
    // The skin file, read as 4 frames, is tried first. The fallback fills m_image and the size
    // fields directly instead of going through SetImage, and a manager id of 0 falls back to a
    // fixed resource id.
    if (SetImage(path, 4))
        return;
    // The library's own strips when the skin has none.
    const UINT id = m_vertical ? manager->GetScrollVID() : manager->GetScrollHID();
    if (const ImgResInfo* info = manager->AddImgResInfo(id ? id : (m_vertical ? 102 : 101), L"PNG", 4, 0)) {
        m_image = info;
        m_imageWidth = info->image->Width();
        m_imageHeight = info->image->Height();
        m_imageCount = 4;
    }
}

void MScroll::SetScrollRange(int range)
{
    // A negative range becomes 0. Setting the same range does nothing, and a shrinking range pulls
    // the position down into it.
    range = std::max(range, 0);
    if (range == m_range)
        return;
    m_range = range;
    m_pos = std::min(m_pos, m_range);
    UpdateControl(1);
}

int MScroll::SetScrollPos(int pos)
{
    // Returns the clamped position and sends no notification; MoveTo adds that.
    pos = std::clamp(pos, 0, m_range);
    if (pos != m_pos) {
        m_pos = pos;
        UpdateControl(1);
    }
    return m_pos;
}

void MScroll::SetPageRatio(int visible, int total)
{
    // Visible is at least 1 and total at least visible, so the ratio is at most 1 and the divisor
    // is never 0. For example, visible 0 and total 0 become 1 and 1, and the thumb fills the
    // track.
    m_visiblePart = std::max(visible, 1);
    m_totalPart = std::max(total, m_visiblePart);
    UpdateControl(1);
}

int MScroll::TrackLength() const { return m_vertical ? m_rect.Height() : m_rect.Width(); }

int MScroll::ThumbLength() const
{
    const int track = TrackLength();
    // The share is computed in long long so the product cannot overflow. For example, track 200,
    // visible 50 and total 400 give 25. That is raised to kMinThumb when smaller and never exceeds
    // the track.
    const int share = int(static_cast<long long>(track) * m_visiblePart / m_totalPart);
    return std::min(track, std::max(share, kMinThumb));
}

Rect MScroll::GetThumbRect() const
{
    const int free = TrackLength() - ThumbLength();
    // The position is scaled over the free space, and a range of 0 keeps the thumb at the start.
    // For example, free 150, position 30 and range 60 give an offset of 75.
    const int offset = m_range > 0 ? int(static_cast<long long>(free) * m_pos / m_range) : 0;
    if (m_vertical)
        return Rect(m_rect.left, m_rect.top + offset, m_rect.right, m_rect.top + offset + ThumbLength());
    return Rect(m_rect.left + offset, m_rect.top, m_rect.left + offset + ThumbLength(), m_rect.bottom);
}

void MScroll::DrawControl(Canvas& dc, Rect)
{
    const int shown = m_enabled ? m_state : 3;
    Face::DrawCells(*this, dc, 4, shown, [&](Canvas& cache, int cell, const Rect& cellRect) {
        Rect thumb = GetThumbRect();
        // The thumb rect is in control coordinates, so it is shifted to where this cell sits in
        // the face.
        thumb.OffsetRect(cellRect.left - m_rect.left, cellRect.top - m_rect.top);
        Face::DrawFrame(cache, m_image, cell, thumb, 3);
    });
}

void MScroll::SetControlEnabled(int enabled)
{
    MControl::SetControlEnabled(enabled);
    // Enabling always returns to the idle cell, even if the pointer is over the thumb.
    m_state = enabled ? 0 : 3;
}

void MScroll::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Passes 0, unlike the setters: all four state cells are already painted in the face, so only
    // which cell is shown changes.
    UpdateControl(0);
}

void MScroll::MoveTo(int pos)
{
    const int before = m_pos;
    SetScrollPos(pos);
    if (m_pos != before)
        SendMessageW(MN_POSCHANGED, UINT(m_pos), 0);
}

int MScroll::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    if (m_grab >= 0) {
        const int free = TrackLength() - ThumbLength();
        if (free > 0)
            MoveTo(int((static_cast<long long>(Along(pt) - m_grab) * m_range + free / 2) / free));
        return 1;
    }
    SetState(GetThumbRect().PtInRect(pt) ? 1 : 0);
    return 1;
}

int MScroll::OnControlLButtonDown(UINT, Point pt)
{
    // A bar that is disabled or has an empty range ignores presses and returns 0.
    if (!m_enabled || m_range <= 0)
        return 0;
    Rect thumb = GetThumbRect();
    if (!thumb.PtInRect(pt)) {
        // A press on the track brings the thumb's middle to the pointer.
        const int free = TrackLength() - ThumbLength();
        // The watch is taken before MoveTo because the MN_POSCHANGED handler may delete this
        // control.
        const LifeWatch alive = Watch();
        if (free > 0)
            MoveTo(int(static_cast<long long>(Along(pt) - ThumbLength() / 2) * m_range / free));
        if (!alive)
            return 1; // the position's handler removed the bar
        thumb = GetThumbRect();
    }
    // After a track press the grab is measured against the moved thumb, so a drag that follows
    // carries on from there.
    m_grab = m_vertical ? pt.y - thumb.top : pt.x - thumb.left;
    SetState(2);
    return 1;
}

int MScroll::OnControlLButtonUp(UINT, Point pt)
{
    // The drag ends even when the bar is disabled.
    m_grab = -1;
    if (m_enabled)
        SetState(GetThumbRect().PtInRect(pt) ? 1 : 0);
    return 1;
}

} // namespace Lumo
