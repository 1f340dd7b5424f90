#pragma once
#include "lumo/MControlFont.h"
#include "lumo/MScroll.h"

namespace Lumo {

// A container: owns its children, passes their notifications on to its owner and, when
// its virtual size exceeds its size, scrolls its content with its own scroll bars
// (vertical id 1, horizontal id 2, listed first among its controls). Children's
// rectangles are in content coordinates: window coordinates moved by the scroll offset.
class MPanel : public MControlFont {
public:
    static constexpr UINT kVScrollId = 1;
    static constexpr UINT kHScrollId = 2;
    static constexpr int kScrollThickness = 7;

    MPanel(MObject* parent, UINT id, Rect rect, int visible = 1, int enabled = 1);

    // Children by class name: kind 1 above the face, areas (kind 0) beneath it.
    virtual MControl* CreateControl(const wchar_t* className, UINT id, Rect rect, const wchar_t* title = nullptr,
                                    int visible = 1, int enabled = 1);
    virtual MControl* CreateArea(const wchar_t* className, UINT id, Rect rect, const wchar_t* title = nullptr,
                                 int visible = 1, int enabled = 1);
    virtual MControl* CreateControl(UINT kind, MObject* parent, const wchar_t* className, UINT id, Rect rect,
                                    const wchar_t* title, int visible, int enabled);
    // Lists a child the caller built (kind as above) and attaches it to the window.
    MControl* AddControl(std::unique_ptr<MControl> control, UINT kind = 1);

    void SetVirtualWidth(int width);
    void SetVirtualHeight(int height);
    int GetVirtualWidth() const { return m_virtualWidth; }
    int GetVirtualHeight() const { return m_virtualHeight; }
    void SetEnableScroll(int enable);
    int IsEnableScroll() const { return m_enableScroll; }
    MScroll* GetScrollVertical() const { return m_vScroll; }
    MScroll* GetScrollHorizontal() const { return m_hScroll; }
    bool IsVScrolling() const { return m_enableScroll && m_virtualHeight > m_rect.Height(); }
    bool IsHScrolling() const { return m_enableScroll && m_virtualWidth > m_rect.Width(); }
    // How far the content is moved: what input points gain on their way to the children.
    Point GetScrollOffset() const;

    void InitControl(PaintManager* manager) override;
    void DrawControl(Canvas& dc, Rect clip) override;
    int DrawSubControls(Canvas& dc, Rect clip) override;
    int OnMousePointChange(Point& pt) override;
    int OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override;
    int OnControlUpdate(Rect rect, int erase, MControl* control) override;
    int OnControlScroll(int delta, UINT flags, Point pt) override;
    void SetControlRect(Rect rect) override;

protected:
    bool IsOwnScrollBar(const MControl* control) const { return control && (control == m_vScroll || control == m_hScroll); }
    // Re-places the scroll bars and shows them only while their axis scrolls.
    void LayoutScrollBars();

    int m_enableScroll = 1;
    int m_virtualWidth = 0;
    int m_virtualHeight = 0;
    MScroll* m_vScroll = nullptr;
    MScroll* m_hScroll = nullptr;
};

// A transparent page container: takes part in the tick, draws nothing of its own and
// takes the mouse only where one of its children lies, so presses on its empty parts
// reach the controls beneath it.
class MTabLayout : public MPanel {
public:
    MTabLayout(MObject* parent, UINT id, Rect rect, int visible = 1);

    int PtInRect(Point pt) override;
    int OnCheckMouseResponse(UINT flags, Point pt) override;

private:
    bool ChildAt(Point pt);
};

} // namespace Lumo
