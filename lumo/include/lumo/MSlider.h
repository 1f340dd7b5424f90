#pragma once
#include "lumo/MControlFont.h"

#include <algorithm>

namespace Lumo {

// Horizontal slider: a two-row track image (upper row the filled part, lower row the
// empty track) and a 4-frame thumb. The pointer and the wheel move it; a moved thumb
// reports MN_POSCHANGED with the new value, a release MN_CLICK.
class MSlider : public MControlFont {
public:
    static constexpr int kTrackTop = 15;

    MSlider(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    // Above the maximum: the maximum; negative or unchanged: nothing. Sends nothing.
    int SetProgress(int value);
    int GetProgress() const { return m_progress; }
    void SetMinProgress(int value);
    void SetMaxProgress(int value);
    int GetMinProgress() const { return m_min; }
    int GetMaxProgress() const { return m_max; }
    int SetThumbImage(const wchar_t* path);
    void SetShowText(int show);
    void SetScale(int scale);
    // Moves the thumb to a pointer position (what a press or a drag does).
    void MoveThumbPos(Point pt);
    Rect GetThumbRect() const { return m_thumb; }
    Size GetThumbSize() const { return m_thumbSize; }
    int GetState() const { return m_state; }

    void DrawControl(Canvas& dc, Rect clip) override;
    void SetControlRect(Rect rect) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    int OnControlScroll(int delta, UINT flags, Point pt) override;

protected:
    void PlaceThumb();
    int ThumbOffset() const;
    void SetState(int state);

    int m_min = 0;
    int m_max = 10;
    int m_progress = 0;
    Size m_thumbSize{36, 36};
    Rect m_thumb;
    int m_state = 0; // 0 normal, 1 over the thumb, 2 dragging
    const ImgResInfo* m_thumbImage = nullptr;
    int m_showText = 1;
    int m_scale = 1;
};

// Progress bar: a background and a foreground image (nine-grids), the foreground as wide
// as the progress; SetRun(1) lets a sheen run over it with the tick.
class MProgress : public MControlFont {
public:
    MProgress(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    int SetImage(const wchar_t* background, const wchar_t* foreground);
    using MControlFont::SetImage;
    void SetProgress(int progress);
    int GetProgress() const { return m_progress; }
    void SetMaxProgress(int max);
    void SetRun(int run);
    void EnableShowText(int show);

    int OnControlTimer() override;
    void DrawControl(Canvas& dc, Rect clip) override;

protected:
    const ImgResInfo* m_fore = nullptr;
    int m_progress = 0;
    int m_max = 100;
    int m_run = 0;
    int m_phase = 0;
    int m_showText = 0;
};

// A row of level cells, one per value of the range; a click on a cell sets the level
// and reports MN_CLICK with the new level.
class MLevelCtrl : public MControlFont {
public:
    static constexpr int kGap = 5;

    MLevelCtrl(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    void SetRangeValue(int min, int max);
    void SetLevelValue(int level);
    int GetLevelValue() const { return m_level; }
    // One cell per value of the range, but no more than fit the control a pixel wide each with
    // their gaps: a range over the whole of int must not be counted (or drawn) cell by cell.
    int GetCellCount() const
    {
        const long long span = static_cast<long long>(m_max) - m_min + 1;
        return int(std::min<long long>(span, std::max(1, m_rect.Width() / (kGap + 1))));
    }
    // Cell i's rectangle; empty outside the range.
    Rect GetCellRect(int i) const;

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;

protected:
    int m_min = 1;
    int m_max = 5;
    int m_level = 1;
};

} // namespace Lumo
