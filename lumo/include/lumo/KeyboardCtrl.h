#pragma once
#include "lumo/Image.h"
#include "lumo/MPanel.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumo {

class CKeyboardTips;
class OutlineStamps;

// One key of the keyboard picture. Owned by the control; GetKeyItems hands out pointers.
struct KEY_INFO {
    int index = 0;        // position in the key list
    DWORD keyValue = 0;   // the key's identity: every per-key operation finds keys by it
    std::wstring label;   // text of the key box in the overview mode
    std::wstring name;    // first line of the key's tip
    std::wstring tipText1;
    std::wstring tipText2;
    Rect rect;            // in picture coordinates
    int checked = 0;
    COLORREF color = 0x0000E1FF;
    std::unique_ptr<Image> icon;
    int iconWidth = 0;
    int iconHeight = 0;
};

// The keyboard: a grid of labelled key boxes (mode 100) or the product's keyboard picture
// with every key outlined: around the chosen keys (101), in the effect preview's brightness
// (102), or in each key's own colour (103 painting, 104 music). Reports clicks (MN_CLICK,
// MN_RCLICK with the key's index and value) and frame selections (MN_FRAMESELECT).
//
// Effect preview frames (SetLightModeData): frame after frame, one byte per key in key-list
// order, the byte being the key's brightness in that frame: data[frame * keyCount + index].
//
// In the modes that outline keys over the picture, a new preview frame, and RedrawChangedKeys
// after SetKeyColor, repaint only the keys whose outline changed (the box around them), over a
// copy of the bare picture kept beside the cached face.
class KeyboardCtrl : public MPanel {
public:
    enum Mode { kOverview = 100, kChoose = 101, kPreview = 102, kPaint = 103, kMusic = 104 };
    static constexpr COLORREF kInitialKeyColor = 0x0000E1FF;
    static constexpr int kOutlineRadius = 12;
    static constexpr int kOutlineWidth = 2;
    static constexpr int kDragThreshold = 20; // moves up to this far from the last point are ignored
    static constexpr int kMinFrame = 6;       // a selection narrower or lower than this is empty
    static constexpr int kFarthestKey = 1 << 24; // key rectangles are held within ±this

    KeyboardCtrl(MObject* parent, UINT id, Rect rect, int visible = 1);
    ~KeyboardCtrl() override;

    int AddKeyItem(const wchar_t* label, const wchar_t* name, DWORD keyValue, Rect rect, const std::wstring& iconPath);
    void ClearItem();
    std::vector<KEY_INFO*> GetKeyItems();
    int GetKeyCount();

    void SetKeyboardImage(const std::wstring& path);
    void SetWidthAndHeight(int width, int height);
    void SetKeyboardCtrlMode(int mode);
    int GetKeyboardCtrlMode() const { return m_mode; }

    void SetKeyCheck(DWORD keyValue, int checked);
    void ResetAllItemCheck();
    void ResetAllItemCheck(int checked);
    int GetCheckItemCount();
    void SetSelectItem(int index);
    int GetSelectItem() const { return m_selected; }
    int GetHoverItem() const { return m_hovered; }

    void SetKeyColor(DWORD keyValue, DWORD color);
    // Repaints the keys whose outline is no longer the one on screen (after SetKeyColor), and
    // only them; the whole control when its face has to be built anew.
    void RedrawChangedKeys();
    DWORD GetKeyColor(DWORD keyValue);
    void ResetAllItemsColor(DWORD color);
    void SetAllSelectColor(DWORD color);
    void SetLightModeColor(int white, DWORD color);
    void SetCustomColor(DWORD color) { m_customColor = color; }

    // Copies the table (the caller may free it at once); length 0 or less clears it.
    void SetLightModeData(const BYTE* data, int length);
    // The same frames in colour: one COLORREF per key and frame, in the same order; the
    // preview then outlines each key in its colour of the frame. A count of 0 or less clears
    // the colours (and the frames).
    void SetLightModeColors(const COLORREF* colours, int count);
    // The outline a key has in the preview's current frame.
    ARGB GetPreviewOutline(int index);
    void SetLightSpeed(int speed);
    int GetFrameCount();
    int GetCurrentFrame();
    // The brightness a key's outline has in the current frame (255 without effect data).
    int GetKeyBrightness(int index);
    void SetMusicBrightness(int brightness);

    void SetKeyDesc(DWORD keyValue, const std::wstring& text);
    void SetTipKey(DWORD keyValue, const std::wstring& text1, const std::wstring& text2);
    void ResetTipKey();
    void EnableKBTips(bool enable) { m_tipsEnabled = enable; }
    void EnableFrameSelect(int enable) { m_frameSelect = enable; }
    DWORD GetCurrentKeyValue() const { return m_currentKeyValue; }
    void SetTips(KEY_INFO* key, Rect keyRect, bool show);
    CKeyboardTips* GetTipWindow() const { return m_tips.get(); }

    Point GetPictureOffset() const { return m_offset; }
    // The selection rectangle while a frame is being dragged (window coordinates), else empty.
    Rect GetFrameRect() const { return m_dragging ? m_frameRect : Rect(); }
    // A key's rectangle in window coordinates.
    Rect KeyWindowRect(const KEY_INFO& key) const;

    void InitControl(PaintManager* manager) override;
    void SetControlRect(Rect rect) override;
    void DrawControl(Canvas& dc, Rect clip) override;
    int OnControlMouseMove(UINT flags, Point pt) override;
    int OnControlLButtonDown(UINT flags, Point pt) override;
    int OnControlLButtonUp(UINT flags, Point pt) override;
    int OnControlRButtonDown(UINT flags, Point pt) override;
    int OnControlRButtonUp(UINT flags, Point pt) override;
    int OnControlTimer() override;

private:
    // Drops the effect table (m_lock held); the number of keys a new table is cut for.
    int ClearEffect();
    KEY_INFO* FindKey(DWORD keyValue);
    int KeyAt(Point pt) const;
    void Place();
    void Redraw();
    void HoverMove(Point pt);
    void FrameMove(Point pt);
    void ClearDrag();
    void PaintOverview(Canvas& cache);
    void PaintPicture(Canvas& cache);
    // Every key's outline that reaches into `region` (cache coordinates), in key order.
    void PaintOutlines(Canvas& cache, const Rect& region);
    void PaintDragFrame(Canvas& cache);
    // The face drawn anew at w × h: for the outline modes the bare picture goes below it.
    void BuildFace(Canvas& dc, int w, int h);
    // Restores the changed keys' boxes from the bare picture and outlines them again.
    void RepaintChangedKeys(Canvas& cache, int w, int h);
    // The outline a key shows now (m_lock held); 0 when none.
    ARGB OutlineOf(const KEY_INFO& key);
    // A key's outline with its anti-aliased edge, in cache coordinates.
    Rect OutlineBox(const KEY_INFO& key) const;
    // Window box of the keys whose outline differs from the cached face's (m_lock held);
    // false when the face must be built anew instead.
    bool ChangedKeysBox(Rect& box);
    bool RepaintsKeysAlone() const { return m_mode == kPreview || m_mode == kPaint || m_mode == kMusic; }
    // The cached face has the current keys where they stand now (m_lock held).
    bool FaceFitsKeys() const;

    mutable std::recursive_mutex m_lock; // the keys, their fields and the effect table
    std::vector<std::unique_ptr<KEY_INFO>> m_keys;
    int m_hovered = -1;
    int m_selected = -1;
    int m_mode = kOverview;
    Point m_offset{6, 6};
    double m_scale = 1.0;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    std::unique_ptr<Image> m_picture;
    DWORD m_currentKeyValue = 0;
    DWORD m_customColor = 255;
    int m_frameSelect = 0;
    bool m_tipsEnabled = false;
    // frame selection
    bool m_pressedInside = false;
    bool m_dragging = false;
    Point m_pressPoint;
    Point m_lastPoint;
    Rect m_frameRect;
    // effect preview
    std::vector<BYTE> m_effect;
    std::vector<COLORREF> m_effectColours; // empty: the frames are brightness only
    int m_frameCount = 0;
    int m_effectKeys = 0; // keys per frame of the table (the key count when it came)
    int m_currentFrame = 0;
    int m_tick = 0;
    int m_tickDivider = 0; // 0: every tick advances
    bool m_animated = false;
    int m_musicBrightness = 255;
    std::unique_ptr<CKeyboardTips> m_tips;
    // painting: the outline each key has in the cached face (empty: no outlined face yet)
    std::unique_ptr<OutlineStamps> m_stamps;
    std::vector<ARGB> m_shown;
    Point m_faceOffset; // the picture offset the face was built with
    std::vector<Rect> m_changed; // boxes of one repaint, kept to spare the allocation
};

} // namespace Lumo
