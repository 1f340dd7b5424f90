/*
 * Three value controls. MSlider keeps a progress value between m_min and m_max and a thumb rect,
 * m_thumb; PlaceThumb recomputes that rect after every change to the rect, value, range or thumb
 * image. Dragging, clicking and the wheel move the value and send MN_POSCHANGED or MN_CLICK.
 * MProgress fills its bar in proportion to m_progress / m_max, with an optional light band moved
 * by timer ticks and optional percent text. MLevelCtrl draws a row of equal cells, marks those up
 * to the level as on, and sets the level from a click on a cell.
 */
#include "lumo/MSlider.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {
namespace {
// Readable on the greyed thumb of a disabled slider.
constexpr ARGB kDisabledText = 0xFFA0A8B4;
} // namespace

MSlider::MSlider(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    m_textColor = 0xFF050505;
    m_fontSize = 12;
    // Placed once here so m_thumb holds a valid rect before any thumb image or range is set.
    PlaceThumb();
}

int MSlider::ThumbOffset() const
{
    // Returns 0 when the range is empty or the thumb leaves no free space. Otherwise the offset is
    // free * (progress - min) / (max - min), clamped to 0..free. For example, width 200, thumb 20,
    // range 0..100 and progress 50 give 90.
    const int free = m_rect.Width() - m_thumbSize.cx;
    if (m_max <= m_min || free <= 0)
        return 0;
    // In long long: a range from INT_MIN to INT_MAX is wider than int.
    const long long offset = static_cast<long long>(free) * (static_cast<long long>(m_progress) - m_min) /
                             (static_cast<long long>(m_max) - m_min);
    return int(std::clamp<long long>(offset, 0, free));
}

void MSlider::PlaceThumb()
{
    const int x = m_rect.left + ThumbOffset();
    m_thumb = Rect(x, m_rect.top, x + m_thumbSize.cx, m_rect.top + m_thumbSize.cy);
}

void MSlider::SetControlRect(Rect rect)
{
    // The base call comes first so PlaceThumb reads the new m_rect.
    MControl::SetControlRect(rect);
    PlaceThumb();
}

int MSlider::SetProgress(int value)
{
    // Values above the maximum are cut to it. Negative values are ignored and the current value is
    // returned. No notification is sent.
    value = std::min(value, m_max);
    if (value < 0 || value == m_progress)
        return m_progress;
    m_progress = value;
    PlaceThumb();
    UpdateControl(1);
    return m_progress;
}

void MSlider::SetMinProgress(int value)
{
    m_min = value;
    // The progress is pulled up to the new minimum. When max is not above min, ThumbOffset returns
    // 0.
    m_progress = std::max(m_progress, m_min);
    PlaceThumb();
    UpdateControl(1);
}

void MSlider::SetMaxProgress(int value)
{
    m_max = value;
    m_progress = std::min(m_progress, m_max);
    PlaceThumb();
    UpdateControl(1);
}

int MSlider::SetThumbImage(const wchar_t* path)
{
    // The thumb strip has 4 frames, and the thumb takes one frame's width and the strip's full
    // height. On failure the previous thumb stays and 0 is returned.
    const ImgResInfo* info = Face::LoadStrip(m_manager, path, 4);
    if (!info)
        return 0;
    m_thumbImage = info;
    m_thumbSize = Size{info->frameWidth, info->height};
    PlaceThumb();
    UpdateControl(1);
    return 1;
}

void MSlider::SetShowText(int show)
{
    m_showText = show ? 1 : 0;
    UpdateControl(1);
}

void MSlider::SetScale(int scale)
{
    // The scale only multiplies the number shown on the thumb. For example, progress 7 with scale
    // 10 shows 70.
    m_scale = scale;
    UpdateControl(1);
}

void MSlider::MoveThumbPos(Point pt)
{
    // The pointer's x is mapped into range + 1 equal buckets so the maximum is reachable before
    // the track's end. For example, left 0, free 100 and range 0..9 map x 55 to 5, while x 100
    // gives 10, which is clamped to 9. With no free space the value is the minimum.
    const int free = m_rect.Width() - m_thumbSize.cx;
    long long span = m_min;
    if (free > 0)
        span += (static_cast<long long>(pt.x) - m_rect.left) * (static_cast<long long>(m_max) - m_min + 1) / free;
    const int value = int(std::clamp<long long>(span, m_min, m_max));
    if (value == m_progress)
        return;
    m_progress = value;
    PlaceThumb();
    UpdateControl(1);
    SendMessageW(MN_POSCHANGED, UINT(m_progress), 0);
}

void MSlider::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    UpdateControl(1); // the face holds one state at a time
}

void MSlider::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        const int offset = ThumbOffset();
        if (m_image) {
            // The track image holds two rows of equal height stacked vertically.
            const int rowH = m_image->height / 2;
            const Canvas& track = m_image->image->Frame();
            const int imageW = m_image->image->Width();
            // Lower row: the empty track; upper row: the filled part up to under the thumb.
            cache.DrawScaled(track, Rect(0, rowH, imageW, 2 * rowH),
                             Rect(cell.left + 12, cell.top + kTrackTop, cell.left + 12 + std::max(cell.Width() - 20, 0),
                                  cell.top + kTrackTop + rowH));
            // The filled part starts 10 px in and is as wide as the thumb offset, but never wider
            // than the image. It is copied from the image's left edge at its own size.
            const int filled = std::min(offset, imageW);
            if (filled > 0)
                cache.DrawScaled(track, Rect(0, 0, filled, rowH),
                                 Rect(cell.left + 10, cell.top + kTrackTop, cell.left + 10 + filled,
                                      cell.top + kTrackTop + rowH));
        }
        const Rect thumb(cell.left + offset, cell.top, cell.left + offset + m_thumbSize.cx, cell.top + m_thumbSize.cy);
        // Frame 3 when disabled, 0 when idle, and 1 for both hover (state 1) and drag (state 2).
        const int frame = !m_enabled ? 3 : (m_state == 0 ? 0 : 1);
        Face::DrawFrameAt(cache, m_thumbImage, frame, thumb.TopLeft());
        // The value is only drawn when a thumb image is set, centred in the thumb.
        if (m_showText && m_thumbImage)
            MRender::DrawString(cache, std::to_wstring(m_progress * m_scale), thumb, GetFontSpec(),
                                m_enabled ? m_textColor : kDisabledText, DT_CENTER, DT_VCENTER);
    });
}

int MSlider::OnControlMouseMove(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // State 2 means a drag is on, so every move updates the value.
    if (m_state == 2) {
        MoveThumbPos(pt);
        return 1;
    }
    SetState(m_thumb.PtInRect(pt) ? 1 : 0);
    // The hover state updates wherever the pointer is, but 1 is returned only when it is inside
    // the control.
    return m_rect.PtInRect(pt) ? 1 : 0;
}

int MSlider::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // The thumb hit is tested before MoveThumbPos moves the thumb. A drag starts if the press was
    // on the old thumb or the thumb jumped under the pointer.
    const bool onThumb = m_thumb.PtInRect(pt);
    const LifeWatch alive = Watch();
    MoveThumbPos(pt);
    if (!alive)
        return 1; // the position's handler removed the slider
    if (onThumb || m_thumb.PtInRect(pt))
        SetState(2);
    return 1;
}

int MSlider::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    SetState(m_thumb.PtInRect(pt) ? 1 : 0);
    // A release of an enabled slider always reports a click, even outside the control.
    SendMessageW(MN_CLICK, 0, 0);
    return 1;
}

int MSlider::OnControlScroll(int, UINT flags, Point)
{
    if (!m_enabled)
        return 0;
    // Flags equal to 1 step down by one; any other flags step up. The sum is formed in long long
    // so a step past INT_MAX or INT_MIN is clamped rather than overflowing. This path sends
    // MN_CLICK, not MN_POSCHANGED.
    const int value = int(std::clamp<long long>(static_cast<long long>(m_progress) + (flags == 1 ? -1 : 1), m_min, m_max));
    if (value != m_progress) {
        SetProgress(value);
        SendMessageW(MN_CLICK, 0, 0);
    }
    return 1;
}

// ---- MProgress ----

MProgress::MProgress(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    m_fontSize = 12;
}

int MProgress::SetImage(const wchar_t* background, const wchar_t* foreground)
{
    // The foreground loads first, and the background is tried only if it succeeded. Either failure
    // returns 0 and leaves m_fore as it was.
    const ImgResInfo* fore = Face::LoadStrip(m_manager, foreground, 1);
    if (!fore || !MControlFont::SetImage(background, 1))
        return 0;
    m_fore = fore;
    UpdateControl(1);
    return 1;
}

void MProgress::SetProgress(int progress)
{
    // Clamped to 0..m_max, and no notification is sent.
    progress = std::clamp(progress, 0, m_max);
    if (progress == m_progress)
        return;
    m_progress = progress;
    UpdateControl(1);
}

void MProgress::SetMaxProgress(int max)
{
    // A maximum of at least 1 keeps every division in DrawControl away from zero.
    m_max = std::max(max, 1);
    m_progress = std::min(m_progress, m_max);
    UpdateControl(1);
}

void MProgress::SetRun(int run)
{
    m_run = run ? 1 : 0;
    // The timer flag follows m_run, and AddMTimer is called only when starting.
    m_runTimer = m_run;
    if (m_run)
        AddMTimer();
    UpdateControl(1);
}

void MProgress::EnableShowText(int show)
{
    m_showText = show ? 1 : 0;
    UpdateControl(1);
}

int MProgress::OnControlTimer()
{
    if (!m_run)
        return 0;
    // The phase moves 2 px per tick and wraps after width + 60, so the 60-wide band enters from
    // fully left of the bar and leaves fully right of it. For example, width 200 cycles the phase
    // through 0..259.
    m_phase = (m_phase + 2) % std::max(m_rect.Width() + 60, 1);
    UpdateControl(1);
    return 1;
}

void MProgress::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        Face::DrawFrame(cache, m_image, 0, cell, cell.Height() / 2);
        // For example, width 200 and progress 30 of 120 give a 50 px fill.
        const int width = int(static_cast<long long>(cell.Width()) * m_progress / m_max);
        const Rect filled(cell.left, cell.top, cell.left + width, cell.bottom);
        if (width > 0)
            Face::DrawFrame(cache, m_fore, 0, filled, std::min(cell.Height() / 2, width / 2));
        if (m_run && width > 0) {
            // A soft band of light runs over the filled part.
            const int x = cell.left + m_phase - 60;
            // The band is clipped to the filled part, and its two halves ramp alpha up and then
            // down.
            const Rect band = Rect(x, cell.top, x + 60, cell.bottom).Intersect(filled);
            MRender::DrawGradient(cache, Rect(band.left, band.top, band.left + band.Width() / 2, band.bottom),
                                  0x00FFFFFF, 0x40FFFFFF, false);
            MRender::DrawGradient(cache, Rect(band.left + band.Width() / 2, band.top, band.right, band.bottom),
                                  0x40FFFFFF, 0x00FFFFFF, false);
        }
        if (m_showText)
            MRender::DrawString(cache, std::to_wstring(m_progress * 100 / m_max) + L"%", cell, GetFontSpec(),
                                m_textColor, DT_CENTER, DT_VCENTER);
    });
}

// ---- MLevelCtrl ----

MLevelCtrl::MLevelCtrl(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
}

void MLevelCtrl::SetRangeValue(int min, int max)
{
    m_min = min;
    // The maximum is raised to the minimum if it is lower, and the level is clamped into the new
    // range.
    m_max = std::max(max, min);
    m_level = std::clamp(m_level, m_min, m_max);
    UpdateControl(1);
}

void MLevelCtrl::SetLevelValue(int level)
{
    level = std::clamp(level, m_min, m_max);
    if (level == m_level)
        return;
    m_level = level;
    UpdateControl(1);
}

Rect MLevelCtrl::GetCellRect(int i) const
{
    const int cells = GetCellCount();
    if (i < 0 || i >= cells)
        return Rect();
    // Each cell is followed by a kGap space, and width lost to integer division is left at the
    // right. For example, width 100, 5 cells and gap 2 give w = 18 and x = left + i * 20. An
    // out-of-range index gives an empty rect.
    const int w = (m_rect.Width() - kGap * cells) / cells;
    const int x = m_rect.left + i * (w + kGap);
    return Rect(x, m_rect.top, x + w, m_rect.bottom);
}

void MLevelCtrl::DrawControl(Canvas& dc, Rect)
{
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        for (int i = 0; i < GetCellCount(); ++i) {
            Rect r = GetCellRect(i);
            r.OffsetRect(cell.left - m_rect.left, cell.top - m_rect.top);
            // Cell i stands for value m_min + i.
            const bool on = m_min + i <= m_level;
            // Frame 0 is off and 1 is on, plus 2 when disabled.
            const int frame = (on ? 1 : 0) + (m_enabled ? 0 : 2);
            if (m_image)
                Face::DrawFrame(cache, m_image, frame, r, 3);
            else
                MRender::DrawRoundRectangle(cache, r, 3, on ? CurrentTheme().accent : CurrentTheme().surface, CurrentTheme().line, 1);
        }
    });
}

int MLevelCtrl::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    for (int i = 0; i < GetCellCount(); ++i) {
        if (GetCellRect(i).PtInRect(pt)) {
            // The click notification carries the level and is sent even when the level did not
            // change.
            SetLevelValue(m_min + i);
            SendMessageW(MN_CLICK, UINT(m_level), 0);
            return 1;
        }
    }
    return 0;
}

namespace {
const ControlRegistration kSlider{Reg::Untitled<MSlider>(L"MSlider")};
const ControlRegistration kProgress{Reg::Untitled<MProgress>(L"MProgress")};
const ControlRegistration kLevel{Reg::Untitled<MLevelCtrl>(L"MLevelCtrl")};
} // namespace

} // namespace Lumo
