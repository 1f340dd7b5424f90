#pragma once
#include "lumo/MControlFont.h"

namespace Lumo {

// The scroll bars of every panel: a thumb that runs along the bar. The position runs
// from 0 to the range; dragging the thumb or pressing the track moves it and reports
// MN_POSCHANGED (wParam the new position) to the owner.
class MScroll : public MControlFont {
public:
    static constexpr int kMinThumb = 20;

    MScroll(MObject* parent, UINT id, Rect rect, bool vertical, int visible = 1);

    bool IsVertical() const { return m_vertical; }
    void SetScrollRange(int range);
    int GetScrollRange() const { return m_range; }
    // Clamped to 0..range; redraws when it changed and returns the new position.
    int SetScrollPos(int pos);
    int GetScrollPos() const { return m_pos; }
    void SetScrollStep(int step) { m_step = step > 0 ? step : 1; }
    int GetScrollStep() const { return m_step; }
    // The part of the content in view: sets the thumb's share of the track.
    void SetPageRatio(int visible, int total);
    Rect GetThumbRect() const;

    void InitControl(PaintManager* manager) override;
    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

private:
    int TrackLength() const;
    int ThumbLength() const;
    int Along(Point pt) const { return m_vertical ? pt.y - m_rect.top : pt.x - m_rect.left; }
    void SetState(int state);
    void MoveTo(int pos);

    bool m_vertical;
    int m_range = 0;
    int m_pos = 0;
    int m_step = 20;
    int m_visiblePart = 1;
    int m_totalPart = 1;
    int m_state = 0; // 0 normal, 1 over the thumb, 2 dragging, 3 disabled
    int m_grab = -1; // where in the thumb the drag holds it
};

class CScrollVertical : public MScroll {
public:
    CScrollVertical(MObject* parent, UINT id, Rect rect, int visible = 1) : MScroll(parent, id, rect, true, visible) {}
};

class CScrollHorizontal : public MScroll {
public:
    CScrollHorizontal(MObject* parent, UINT id, Rect rect, int visible = 1) : MScroll(parent, id, rect, false, visible)
    {
    }
};

} // namespace Lumo
