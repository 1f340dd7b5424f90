#pragma once
#include "lumo/MControlFont.h"

#include <memory>

namespace Lumo {

class Image;

enum enumShowMode {
    SHOW_MODE_NORMAL = 0,  // first frame at its natural size, placed by the alignment
    SHOW_MODE_TILE = 1,    // tiled from the top-left corner
    SHOW_MODE_STRETCH = 2, // stretched over the control
    SHOW_MODE_FRAME = 3,   // nine-grid with the mode value as border
    SHOW_MODE_FRAME_MID = 4, // nine-grid with four margins (SetShowModeMID)
    SHOW_MODE_CUSTOM = 5,  // the custom rectangle of the image stretched over the control
};

// One picture the control owns (loaded straight from the skin folder, not shared).
class MPicture : public MControlFont {
public:
    MPicture(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);
    ~MPicture() override;

    int SetImage(const wchar_t* path, int frames) override;
    int SetImage(UINT resourceId, const std::wstring& resourceType, int frames) override;
    // Takes a decoded picture (tools and tests).
    int SetPicture(std::unique_ptr<Image> image, int frames);
    void SetShowMode(enumShowMode mode, int value);
    void SetShowModeMID(int left, int top, int right, int bottom);
    void SetCustomRect(Rect rect);
    enumShowMode GetShowMode() const { return m_mode; }
    const Image* GetPicture() const { return m_picture.get(); }
    Size GetFrameSize() const { return m_frameSize; }

    void DrawControl(Canvas& dc, Rect clip) override;

protected:
    // Paints the picture in the given mode into dest.
    void PaintPicture(Canvas& dc, const Rect& dest) const;

    std::unique_ptr<Image> m_picture;
    Size m_frameSize;
    enumShowMode m_mode = SHOW_MODE_NORMAL;
    int m_modeValue = 4;
    Rect m_margins;
    Rect m_custom;
};

// A picture with a frame image around it; presses report MN_LBUTTONDOWN and clicks MN_CLICK.
class CPhotoFrame : public MPicture {
public:
    CPhotoFrame(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    int SetPhotoFrame(const wchar_t* path, int border);
    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;

private:
    const ImgResInfo* m_frame = nullptr;
    int m_border = 4;
};

enum SLIDER_MODE { SLIDER_LEFT = 0, SLIDER_RIGHT = 1, SLIDER_UP = 2, SLIDER_DOWN = 3 };

// A picture that the tick moves across the control, round and round.
class CSliderPicture : public MPicture {
public:
    CSliderPicture(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    void SetRun(int run, SLIDER_MODE mode);
    int IsRun() const { return m_run; }
    int GetOffset() const { return m_offset; }
    int OnControlTimer() override;
    void DrawControl(Canvas& dc, Rect clip) override;

private:
    int m_run = 0;
    SLIDER_MODE m_slide = SLIDER_LEFT;
    int m_offset = 0;
};

// An animated picture: the frames of a GIF, one every fifth tick while running.
class CGifPicture : public MControlFont {
public:
    static constexpr int kTicksPerFrame = 5;

    CGifPicture(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    int SetImage(const wchar_t* path, int frames) override;
    // 0 and nothing changed for a picture of fewer than 2 frames.
    int SetRunState(int run, int frame);
    void SetMouseMoveActive(bool active) { m_mouseActive = active; }
    int GetFrameCount() const { return m_frames; }
    int GetCurrentFrame() const { return m_frame; }
    int IsRunning() const { return m_run; }

    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    void DrawControl(Canvas& dc, Rect clip) override;

private:
    int m_frames = 0;
    int m_frame = 0;
    int m_run = 0;
    int m_ticks = 0;
    bool m_mouseActive = false;
    bool m_mouseOver = false;
};

} // namespace Lumo
