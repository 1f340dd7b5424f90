/*
 * Implements a container that owns two scroll bar children and a virtual content size, and shifts
 * its children by the scroll position. Changes to the rect, the virtual size or scroll enabling go
 * through LayoutScrollBars. It places the bars along the right and bottom edges, sets their ranges
 * from how far the content exceeds the rect, and shows each bar only while it scrolls.
 * GetScrollOffset turns bar positions into a pixel offset that is added to mouse points and taken
 * off children's repaint rectangles; messages not handled here go up to the parent. MTabLayout is
 * a panel that counts as hit only where a visible child lies.
 */
#include "lumo/MPanel.h"

#include "Registration.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {

MPanel::MPanel(MObject* parent, UINT id, Rect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled)
{
    m_dblClk = 1;
    // Both bars are created before the first layout; LayoutScrollBars returns early until both
    // exist.
    m_vScroll = static_cast<MScroll*>(AddChild(std::make_unique<CScrollVertical>(this, kVScrollId, Rect(), 0), 1));
    m_hScroll = static_cast<MScroll*>(AddChild(std::make_unique<CScrollHorizontal>(this, kHScrollId, Rect(), 0), 1));
    LayoutScrollBars();
}

// Children created before the panel had a manager get it now; returning false keeps each walk
// going.
void MPanel::InitControl(PaintManager* manager)
{
    // Children made before the panel met its window meet it now.
    m_controls.ForEach([&](MControl* c) {
        if (!c->GetManager())
            c->SetManager(manager);
        return false;
    });
    m_areaControls.ForEach([&](MControl* c) {
        if (!c->GetManager())
            c->SetManager(manager);
        return false;
    });
}

MControl* MPanel::CreateControl(const wchar_t* className, UINT id, Rect rect, const wchar_t* title, int visible,
                                int enabled)
{
    return CreateControl(1, this, className, id, rect, title, visible, enabled);
}

MControl* MPanel::CreateArea(const wchar_t* className, UINT id, Rect rect, const wchar_t* title, int visible,
                             int enabled)
{
    return CreateControl(0, this, className, id, rect, title, visible, enabled);
}

// CreateControl passes kind 1 and CreateArea passes kind 0 on to AddChild; a kind above 1 skips
// AddChild. The control gets the panel's manager when there is one; otherwise InitControl(nullptr)
// is called.
MControl* MPanel::CreateControl(UINT kind, MObject* parent, const wchar_t* className, UINT id, Rect rect,
                                const wchar_t* title, int visible, int enabled)
{
    auto control =
        ControlFactory::Create(ControlFactory::Site::Panel, parent, className, id, rect, title, visible, enabled);
    if (!control)
        return nullptr;
    if (m_manager)
        control->SetManager(m_manager);
    else
        control->InitControl(nullptr);
    if (kind > 1)
        return control.release(); // unlisted: the caller owns it, as asked
    return AddChild(std::move(control), kind);
}

MControl* MPanel::AddControl(std::unique_ptr<MControl> control, UINT kind)
{
    if (control && m_manager && !control->GetManager())
        control->SetManager(m_manager);
    return AddChild(std::move(control), kind);
}

void MPanel::SetVirtualWidth(int width)
{
    // Negative sizes count as 0.
    m_virtualWidth = std::max(width, 0);
    LayoutScrollBars();
    UpdateControl(1);
}

void MPanel::SetVirtualHeight(int height)
{
    m_virtualHeight = std::max(height, 0);
    LayoutScrollBars();
    UpdateControl(1);
}

void MPanel::SetEnableScroll(int enable)
{
    m_enableScroll = enable ? 1 : 0;
    LayoutScrollBars();
    UpdateControl(1);
}

void MPanel::SetControlRect(Rect rect)
{
    MControl::SetControlRect(rect);
    LayoutScrollBars();
}

void MPanel::LayoutScrollBars()
{
    if (!m_vScroll || !m_hScroll)
        return;
    const Rect r = m_rect;
    m_vScroll->SetControlRect(Rect(r.right - kScrollThickness, r.top, r.right, r.bottom));
    m_hScroll->SetControlRect(Rect(r.left, r.bottom - kScrollThickness, r.right, r.bottom));
    // The ranges are the overflow: content 500 pixels high in a 200-pixel panel gives a range of
    // 300, and content that fits gives 0.
    m_vScroll->SetScrollRange(std::max(m_virtualHeight - r.Height(), 0));
    m_vScroll->SetPageRatio(r.Height(), m_virtualHeight);
    m_hScroll->SetScrollRange(std::max(m_virtualWidth - r.Width(), 0));
    m_hScroll->SetPageRatio(r.Width(), m_virtualWidth);
    m_vScroll->SetControlVisible(IsVScrolling());
    m_hScroll->SetControlVisible(IsHScrolling());
}

Point MPanel::GetScrollOffset() const
{
    Point offset;
    // Scales the bar position to the overflow, computing the product in 64 bits. Example: overflow
    // 300, range 300 and position 150 give an offset of 150. A zero range leaves the offset at 0.
    if (IsVScrolling() && m_vScroll->GetScrollRange() > 0)
        offset.y = int(static_cast<long long>(m_virtualHeight - m_rect.Height()) * m_vScroll->GetScrollPos() /
                       m_vScroll->GetScrollRange());
    if (IsHScrolling() && m_hScroll->GetScrollRange() > 0)
        offset.x = int(static_cast<long long>(m_virtualWidth - m_rect.Width()) * m_hScroll->GetScrollPos() /
                       m_hScroll->GetScrollRange());
    return offset;
}

void MPanel::DrawControl(Canvas&, Rect) {}

int MPanel::DrawSubControls(Canvas& dc, Rect clip)
{
    if (!IsVScrolling() && !IsHScrolling())
        return MControl::DrawSubControls(dc, clip);
    // Scrolling content is drawn by the panels that scroll it (lists draw their rows in
    // their own face); the panel itself shows only its scroll bars then.
    m_controls.ForEach([&](MControl* c) {
        if (IsOwnScrollBar(c) && c->IsVisible())
            c->Draw(dc, clip);
        return false;
    });
    return 1;
}

// Mouse points are moved into content coordinates by the current scroll offset.
int MPanel::OnMousePointChange(Point& pt)
{
    const Point offset = GetScrollOffset();
    pt.x += offset.x;
    pt.y += offset.y;
    return 0;
}

int MPanel::OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    return OnMessage(id, code, wParam, lParam);
}

int MPanel::OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    // A moved scroll bar repaints the panel; other messages go up to the parent.
    if ((id == kVScrollId || id == kHScrollId) && code == MN_POSCHANGED) {
        UpdateControl(1);
        return 1;
    }
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

int MPanel::OnControlUpdate(Rect rect, int erase, MControl* control)
{
    // A child's repaint area is moved by the scroll offset, clipped to the panel and dropped if
    // nothing is left. The panel's own bars sit in unscrolled coordinates and pass through
    // unchanged.
    if (!IsOwnScrollBar(control)) {
        const Point offset = GetScrollOffset();
        rect.OffsetRect(-offset.x, -offset.y);
        rect = rect.Intersect(m_rect);
        if (rect.IsRectEmpty())
            return 0;
    }
    return m_parent ? m_parent->OnControlUpdate(rect, erase, control) : 0;
}

int MPanel::OnControlScroll(int, UINT flags, Point)
{
    // Wheel input is taken only while the vertical bar shows, and a repaint follows only if the
    // position actually moved.
    if (!IsVScrolling())
        return 0;
    // flags 1: a notch towards the user, which moves the content up.
    const int step = m_vScroll->GetScrollStep();
    const int before = m_vScroll->GetScrollPos();
    m_vScroll->SetScrollPos(before + (flags == 1 ? step : -step));
    if (m_vScroll->GetScrollPos() != before)
        UpdateControl(1);
    return 1;
}

// ---- MTabLayout ----

MTabLayout::MTabLayout(MObject* parent, UINT id, Rect rect, int visible) : MPanel(parent, id, rect, visible, 1)
{
    m_runTimer = 1;
}

// True when a visible child is under pt. The panel's own scroll bars are tested at pt as given;
// other children are tested at pt shifted into content coordinates.
bool MTabLayout::ChildAt(Point pt)
{
    Point local = pt;
    OnMousePointChange(local);
    return m_controls.ForEach([&](MControl* c) {
        const Point cp = IsOwnScrollBar(c) ? pt : local;
        return c->IsVisible() && c->PtInRect(cp) != 0;
    });
}

// A point over the layout but not over any visible child is not a hit, so the layout's empty areas
// do not respond.
int MTabLayout::PtInRect(Point pt) { return m_visible && m_rect.PtInRect(pt) && ChildAt(pt) ? 1 : 0; }

int MTabLayout::OnCheckMouseResponse(UINT, Point pt) { return ChildAt(pt) ? 1 : 0; }

namespace {
const ControlRegistration kTabLayout{Reg::VisibleOnly<MTabLayout>(L"MTabLayout")};
} // namespace

} // namespace Lumo
