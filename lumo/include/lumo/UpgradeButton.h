#pragma once
#include "lumo/MControlFont.h"

namespace Lumo {

// A push button drawn from a 4-frame strip (normal, hover, pressed, disabled) with its
// title centred: MN_LBUTTONDOWN on a press inside, MN_CLICK on a release inside after it.
// The base of the upgrade and download buttons.
class CStripPushButton : public MControlFont {
public:
    CStripPushButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1);

    // The nine-grid border of the strip's frames (8 unless set).
    void SetFrameSize(int size);
    int GetState() const { return m_state; }

    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    void SetControlEnabled(int enabled) override;

protected:
    // One cell of the face: frame `cell` of the strip, the title, and what a subclass adds.
    virtual void PaintCell(Canvas& cache, int cell, const Rect& cellRect);
    // Which cell the face shows now.
    virtual int ShownCell() const { return m_state; }
    void SetState(int state);

    int m_state = 0; // 0 normal, 1 hover, 2 pressed, 3 disabled
    int m_frameSize = 8;
    bool m_pressedInside = false;
};

// The software and firmware upgrade button: with a non-zero upgrade status every state
// carries a red badge with "1" in its top-right corner.
class UpgradeButton : public CStripPushButton {
public:
    static constexpr int kBadge = 16;

    UpgradeButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1);

    void SetUpgradeStatus(int status);
    int GetUpgradeStatus() const { return m_upgradeStatus; }

protected:
    void PaintCell(Canvas& cache, int cell, const Rect& cellRect) override;

private:
    int m_upgradeStatus = 0;
};

// A push button that becomes a progress bar while its progress is above 0.
class DownloadButton : public CStripPushButton {
public:
    DownloadButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible = 1);

    void SetDownloadProcess(int percent);
    int GetDownloadProcess() const { return m_progress; }
    void SetTextRect(Rect rect);
    // An icon strip; loaded and kept, not part of the face.
    int SetIconImage(const wchar_t* path, int frames);

    void DrawControl(Canvas& dc, Rect clip) override;

private:
    void DrawProgress(Canvas& cache, const Rect& all);

    int m_progress = 0;
    Rect m_textRect;
    const ImgResInfo* m_icon = nullptr;
};

} // namespace Lumo
