/*
 * Gives each control a rectangle, two owned child lists and a link to a PaintManager, and routes
 * input, timers and drawing through the tree. m_controls (kind 1) holds the children that get
 * mouse, key and timer input. m_areaControls (kind 0) are drawn beneath the control and also
 * searched by GetControl. A press picks m_hotChild, which then receives moves and the release.
 * Changes of rect, visibility or state go up to m_parent as OnControlUpdate, while focus, tooltips
 * and cursors go through the manager.
 */
#include "lumo/MControl.h"

#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <cwchar>

namespace Lumo {

MControl::MControl(MObject* parent, UINT id, Rect rect, int visible, int enabled, int response)
    : m_parent(parent), m_id(id), m_rect(rect), m_visible(visible), m_enabled(enabled), m_response(response)
{
}

MControl::~MControl()
{
    // The life ends first, so any watch on this control reads as gone while its children are
    // destroyed and the manager is told.
    m_life.End();
    m_hotChild = nullptr;
    m_areaControls.DestroyAll();
    m_controls.DestroyAll();
    if (m_manager)
        m_manager->OnControlDestroyed(this);
}

void ControlRef::Set(MControl* control)
{
    // The watch lets the holder see when the control has been destroyed. A null control leaves an
    // empty watch.
    m_control = control;
    m_watch = control ? control->Watch() : LifeWatch();
}

void MControl::InitControl(PaintManager*) {}

// A hidden control is never hit, whatever its rect.
int MControl::PtInRect(Point pt) { return m_visible && m_rect.PtInRect(pt) ? 1 : 0; }

int MControl::DrawSubControls(Canvas& dc, Rect clip)
{
    m_controls.ForEach([&](MControl* c) {
        if (c->IsVisible())
            c->Draw(dc, clip);
        return false;
    });
    return 1;
}

int MControl::IsDraw(Point) { return 0; }

void MControl::SetUpdate(int update, DWORD color)
{
    m_update = update;
    // Only children overlapping this control's rect get the flag, and each passes it on to its own
    // overlapping children.
    auto pass = [&](MControl* c) {
        if (c->m_rect.Intersects(m_rect))
            c->SetUpdate(update, color);
        return false;
    };
    m_areaControls.ForEach(pass);
    m_controls.ForEach(pass);
}

int MControl::SetControlFocus(int focus)
{
    m_focused = focus ? 1 : 0;
    // Losing focus clears it in the whole m_controls subtree. Gaining focus sets only this
    // control.
    if (!focus) {
        m_controls.ForEach([](MControl* c) {
            c->SetControlFocus(0);
            return false;
        });
    }
    return 0;
}

void MControl::InitUI(Rect) {}
int MControl::OnMousePointChange(Point&) { return 0; }
int MControl::OnCheckMouseResponse(UINT, Point) { return 1; }
int MControl::OnWindowMessage(UINT, WPARAM, LPARAM) { return 0; }
int MControl::OnMessage(UINT, UINT, UINT, LPARAM) { return 0; }
void MControl::SetControlRect(Rect rect) { m_rect = rect; }
void MControl::SetControlVisible(int visible) { m_visible = visible; }
void MControl::SetControlWndVisible(int) {}
void MControl::SetControlEnabled(int enabled) { m_enabled = enabled; }
int MControl::OnControlTimer() { return 0; }
Canvas* MControl::GetControlDropBitmap() { return nullptr; }
int MControl::OnControlMouseMove(UINT, Point) { return 0; }

int MControl::OnControlSetCursor(UINT, Point pt)
{
    // Returns 1 only when this control set a cursor.
    if (m_cursor == CursorKind::None || !m_rect.PtInRect(pt) || !m_manager)
        return 0;
    m_manager->ShowCursor(m_cursor);
    return 1;
}

int MControl::OnControlLButtonDown(UINT, Point) { return 0; }
int MControl::OnControlLButtonUp(UINT, Point) { return 0; }
int MControl::OnControlLButtonDblClk(UINT, Point) { return 0; }
int MControl::OnControlScroll(int, UINT, Point) { return 0; }
int MControl::OnControlRButtonDown(UINT, Point) { return 0; }
int MControl::OnControlRButtonUp(UINT, Point) { return 0; }
int MControl::OnControlRButtonDblClk(UINT, Point) { return 0; }
int MControl::OnControlKeyDown(UINT, UINT, UINT) { return 0; }
void MControl::OnPositionChange() {}

void MControl::InvalidateRect(const Rect* rect, int erase)
{
    if (m_manager)
        m_manager->InvalidateRect(rect ? *rect : m_rect, erase);
}

void MControl::SetRect(Rect rect)
{
    // The old and new areas are repainted in one update: moving (0,0,10,10) to (5,0,15,10) updates
    // their union (0,0,15,10).
    const Rect old = m_rect;
    SetControlRect(rect);
    if (m_visible && m_parent)
        m_parent->OnControlUpdate(old.Union(m_rect), 1, this);
}

// cx and cy are width and height, so (10,20,30,40) becomes Rect(10,20,40,60).
void MControl::SetRect(int x, int y, int cx, int cy) { SetRect(Rect(x, y, x + cx, y + cy)); }

void MControl::SetVisible(int visible) { SetVisible(visible, 1); }

void MControl::SetVisible(int visible, int update)
{
    // Compared as truth values, so changing 1 to 2 counts as no change and nothing is redrawn.
    if ((visible != 0) == (m_visible != 0))
        return;
    SetControlVisible(visible);
    if (!visible)
        ReleaseCaches();
    // The parent repaints the rect on hiding too, so the area the control covered is redrawn.
    if (update && m_parent)
        m_parent->OnControlUpdate(m_rect, 1, this);
}

void MControl::SetEnabled(int enabled)
{
    if ((enabled != 0) == (m_enabled != 0))
        return;
    SetControlEnabled(enabled);
    if (m_visible && m_parent)
        m_parent->OnControlUpdate(m_rect, 1, this);
}

int MControl::IsParentVisible() const
{
    // Climbs through control parents. The first owner that is not a control counts as visible; a
    // hidden control on the way makes the result 0.
    const MObject* owner = m_parent;
    while (owner) {
        const auto* control = dynamic_cast<const MControl*>(owner);
        if (!control)
            return 1; // reached the window (or whatever object tops the tree)
        if (!control->m_visible)
            return 0;
        owner = control->m_parent;
    }
    // A chain that ends with no non-control owner, such as a control without a parent, counts as
    // not visible.
    return 0;
}

// force reports the update even while hidden. The overloads order their flags differently: erase
// then force here, force then erase below.
void MControl::UpdateControl(int erase, int force)
{
    if ((m_visible || force) && m_parent)
        m_parent->OnControlUpdate(m_rect, erase, this);
}

void MControl::UpdateControl(Rect rect, int force, int erase)
{
    if ((m_visible || force) && m_parent)
        m_parent->OnControlUpdate(rect, erase, this);
}

MControl* MControl::GetControl(UINT id)
{
    MControl* found = nullptr;
    // Depth first: each child's subtree is searched before its next sibling, and m_controls before
    // m_areaControls. The first match wins, and nullptr means none.
    auto search = [&](MControl* c) {
        if (c->m_id == id) {
            found = c;
            return true;
        }
        found = c->GetControl(id);
        return found != nullptr;
    };
    if (!m_controls.ForEach(search))
        m_areaControls.ForEach(search);
    return found;
}

void MControl::RemoveControl(MControl* control)
{
    if (!control)
        return;
    // Focus and the hot pointer are cleared before the removal, so neither is left pointing at the
    // child.
    if (m_manager && m_manager->GetFocusControl() == control)
        m_manager->SetFocusControl(nullptr);
    if (m_hotChild == control)
        m_hotChild = nullptr;
    if (!m_controls.Remove(control))
        m_areaControls.Remove(control);
}

void MControl::RemoveAllControl()
{
    m_hotChild = nullptr;
    m_areaControls.Clear();
    m_controls.Clear();
}

MControl* MControl::AddChild(std::unique_ptr<MControl> child, UINT kind)
{
    if (!child)
        return nullptr;
    // Any other kind returns nullptr. The child is never moved out, so it is destroyed when the
    // parameter goes out of scope.
    if (kind == 1)
        return m_controls.Add(std::move(child));
    if (kind == 0)
        return m_areaControls.Add(std::move(child));
    return nullptr;
}

void MControl::SetManager(PaintManager* manager)
{
    m_manager = manager;
    // The hook runs after m_manager is stored, so InitControl can already use it.
    InitControl(manager);
}

int MControl::SendMessageW(UINT code, UINT wParam, LPARAM lParam)
{
    // The parent receives this control's id along with the code. Without a parent nothing is sent
    // and 0 is returned.
    return m_parent ? m_parent->OnBaseMessage(m_id, code, wParam, lParam) : 0;
}

void MControl::AddMTimer()
{
    if (m_manager)
        m_manager->AddMTimer(this);
}

void MControl::ClearTooltip()
{
    if (m_manager)
        m_manager->ClearTooltip();
}

void MControl::SetTooltip(const std::wstring& text, Rect rect)
{
    if (m_manager)
        m_manager->ShowTooltip(text, rect, this);
}

void MControl::SetCursorEx(const wchar_t* name)
{
    struct Entry {
        const wchar_t* name;
        CursorKind kind;
    };
    static constexpr Entry kCursors[] = {
        {L"arrow", CursorKind::Arrow},   {L"wait", CursorKind::Wait},     {L"cross", CursorKind::Cross},
        {L"sizewe", CursorKind::SizeWE}, {L"sizens", CursorKind::SizeNS}, {L"hand", CursorKind::Hand},
        {L"help", CursorKind::Help},
    };
    if (!name)
        return;
    // Names match exactly and case-sensitively. An unknown name leaves the cursor as it was.
    for (const auto& e : kCursors) {
        if (std::wcscmp(e.name, name) == 0) {
            m_cursor = e.kind;
            return;
        }
    }
}

int MControl::IsFocusControl() const { return m_manager && m_manager->GetFocusControl() == this ? 1 : 0; }

void MControl::TakeFocus()
{
    // Without a manager only this control's own flag is set.
    if (m_manager)
        m_manager->SetFocusControl(this);
    else
        SetControlFocus(1);
}

// ---- routing ----
// Every call into a handler may remove this control, a child or the whole window. After
// each one the route checks the watches it took before going on: a control whose life is
// over is touched no more, and its route returns at once.

MControl* MControl::PressedChild(Point pt, Point local)
{
    MControl* hit = nullptr;
    // The loop never stops early, so the last matching child in list order wins. DrawSubControls
    // draws in that order, so this is the child on top.
    m_controls.ForEach([&](MControl* c) {
        // Children for which KeepsWindowPoint holds get the window point; the others get the point
        // as OnMousePointChange adjusted it.
        const Point cp = KeepsWindowPoint(c) ? pt : local;
        if (c->PtInRect(cp) && c->m_visible && c->m_enabled && c->m_response)
            hit = c;
        return false;
    });
    return hit;
}

int MControl::RouteButtonDown(Button button, UINT flags, Point pt)
{
    if (!m_visible || !m_response)
        return 0;
    const LifeWatch self = Watch();
    Point local = pt;
    OnMousePointChange(local);
    // m_pressed records whether the press landed inside this control. While it is set, OnMouseMove
    // keeps sending moves to the hot child.
    m_pressed = m_rect.PtInRect(pt) ? 1 : 0;
    m_hotChild = PressedChild(pt, local);
    // When a child under the point takes the press, this control neither takes focus nor runs its
    // own handler.
    if (MControl* hot = m_hotChild) {
        const Point cp = KeepsWindowPoint(hot) ? pt : local;
        return button == Button::Left ? hot->OnLButtonDown(flags, cp) : hot->OnRButtonDown(flags, cp);
    }
    TakeFocus();
    // TakeFocus may run handlers that remove this control, so nothing of it is touched after that.
    if (!self)
        return 1;
    return button == Button::Left ? OnControlLButtonDown(flags, local) : OnControlRButtonDown(flags, local);
}

int MControl::RouteButtonUp(Button button, UINT flags, Point pt)
{
    if (!m_visible || !m_response)
        return 0;
    Point local = pt;
    OnMousePointChange(local);
    m_pressed = 0;
    // There is no new hit test: the release goes to the current hot child, which a press keeps in
    // place even after the pointer leaves it.
    if (MControl* hot = m_hotChild) {
        const Point cp = KeepsWindowPoint(hot) ? pt : local;
        return button == Button::Left ? hot->OnLButtonUp(flags, cp) : hot->OnRButtonUp(flags, cp);
    }
    return button == Button::Left ? OnControlLButtonUp(flags, local) : OnControlRButtonUp(flags, local);
}

int MControl::RouteDblClk(Button button, UINT flags, Point pt)
{
    if (!m_visible || !m_response)
        return 0;
    const LifeWatch self = Watch();
    Point local = pt;
    OnMousePointChange(local);
    // The double click travels down to the control it lands on, whatever the containers on
    // the way take; there it is a double click when the control takes them, else a second
    // press (delivered once, as a press).
    m_hotChild = PressedChild(pt, local);
    if (MControl* hot = m_hotChild) {
        m_pressed = m_rect.PtInRect(pt) ? 1 : 0;
        const Point cp = KeepsWindowPoint(hot) ? pt : local;
        return button == Button::Left ? hot->OnLButtonDblClk(flags, cp) : hot->OnRButtonDblClk(flags, cp);
    }
    // When m_dblClk is set, this control takes double clicks itself. Otherwise the click falls
    // through to the press path below.
    if (m_dblClk) {
        m_pressed = 0;
        return button == Button::Left ? OnControlLButtonDblClk(flags, local) : OnControlRButtonDblClk(flags, local);
    }
    m_pressed = m_rect.PtInRect(pt) ? 1 : 0;
    TakeFocus();
    if (!self)
        return 1;
    return button == Button::Left ? OnControlLButtonDown(flags, local) : OnControlRButtonDown(flags, local);
}

int MControl::OnLButtonDown(UINT flags, Point pt) { return RouteButtonDown(Button::Left, flags, pt); }
int MControl::OnRButtonDown(UINT flags, Point pt) { return RouteButtonDown(Button::Right, flags, pt); }
int MControl::OnLButtonUp(UINT flags, Point pt) { return RouteButtonUp(Button::Left, flags, pt); }
int MControl::OnRButtonUp(UINT flags, Point pt) { return RouteButtonUp(Button::Right, flags, pt); }
int MControl::OnLButtonDblClk(UINT flags, Point pt) { return RouteDblClk(Button::Left, flags, pt); }
int MControl::OnRButtonDblClk(UINT flags, Point pt) { return RouteDblClk(Button::Right, flags, pt); }

int MControl::OnMouseMove(UINT flags, Point pt)
{
    if (!m_visible || !m_response)
        return 0;
    const LifeWatch self = Watch();
    Point local = pt;
    OnMousePointChange(local);
    auto childPoint = [&](const MControl* c) { return KeepsWindowPoint(c) ? pt : local; };

    if (MControl* hot = m_hotChild) {
        const Point cp = childPoint(hot);
        // While pressed, the hot child receives every move, like a capture. Otherwise it receives
        // moves only while the pointer is over it and it accepts the response.
        if (m_pressed || (hot->PtInRect(cp) && hot->OnCheckMouseResponse(flags, cp)))
            return hot->OnMouseMove(flags, cp);
    }
    const bool hadHot = m_hotChild != nullptr;
    m_hotChild = nullptr;

    // The tooltip is shown on entering, not on every move, because the manager then reports this
    // control as its owner.
    if (m_manager && !m_tooltip.empty() && m_rect.PtInRect(pt) && OnCheckMouseResponse(flags, local) &&
        m_manager->GetTooltipOwner() != this)
        m_manager->ShowTooltip(m_tooltip, m_rect, this);

    OnControlSetCursor(flags, pt);
    if (!self)
        return 1;
    const int hooks = OnControlMouseMove(flags, local);
    if (!self)
        return 1;
    // During a press with no hot child, the children are not probed.
    if (m_pressed)
        return hooks;

    MControl* found = nullptr;
    // Every child gets the move, so one the pointer has left can react. The last child that took
    // the move and holds the point becomes hot.
    m_controls.ForEach([&](MControl* c) {
        const LifeWatch child = c->Watch();
        const Point cp = childPoint(c);
        const int took = c->OnMouseMove(flags, cp);
        if (!self)
            return true;
        if (took && child && c->PtInRect(cp))
            found = c;
        return false;
    });
    if (!self)
        return 1;
    m_hotChild = found;
    // Returns 1 when a child is or was hot, so leaving a child still counts as handled.
    return (found || hadHot) ? 1 : hooks;
}

int MControl::OnScroll(int delta, UINT flags, Point pt)
{
    // Unlike the other routes, a disabled control takes no scroll.
    if (!m_visible || !m_response || !m_enabled)
        return 0;
    const LifeWatch self = Watch();
    Point local = pt;
    OnMousePointChange(local);
    auto childPoint = [&](const MControl* c) { return KeepsWindowPoint(c) ? pt : local; };
    // Order: the hot child, then this control when the point is inside it, then the first child
    // under the point that takes the scroll.
    if (MControl* hot = m_hotChild) {
        const Point cp = childPoint(hot);
        if (hot->PtInRect(cp) && hot->OnCheckMouseResponse(flags, cp) && hot->OnScroll(delta, flags, cp))
            return 1;
        if (!self)
            return 1;
    }
    if (m_rect.PtInRect(pt) && OnControlScroll(delta, flags, local))
        return 1;
    if (!self)
        return 1;
    return m_controls.ForEach([&](MControl* c) {
        const Point cp = childPoint(c);
        return (c->PtInRect(cp) && c->OnScroll(delta, flags, cp) != 0) || !self;
    })
               ? 1
               : 0;
}

int MControl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_visible || !m_response)
        return 0;
    const LifeWatch self = Watch();
    MControl* focusedChild = nullptr;
    // A focused child gets the key first and its result is returned as is. In that case no
    // MN_KEYDOWN is sent from this level.
    m_controls.ForEach([&](MControl* c) {
        if (c->m_focused)
            focusedChild = c;
        return focusedChild != nullptr;
    });
    if (focusedChild)
        return focusedChild->OnKeyDown(key, repeat, flags);
    if (MControl* hot = m_hotChild) {
        if (hot->OnKeyDown(key, repeat, flags))
            return 1;
        if (!self)
            return 0;
    }
    int consumed = OnControlKeyDown(key, repeat, flags);
    if (!self)
        return consumed ? 1 : 0; // removed by its own key: there is no one left to notify
    // Only when this control did not take the key do its children try, in order, until one takes
    // it.
    if (!consumed) {
        m_controls.ForEach([&](MControl* c) {
            consumed = c->OnKeyDown(key, repeat, flags);
            return consumed != 0 || !self;
        });
        if (!self)
            return consumed ? 1 : 0;
    }
    // The parent hears of the key whether or not anyone took it.
    SendMessageW(MN_KEYDOWN, key, LPARAM(flags));
    return consumed ? 1 : 0;
}

int MControl::OnTimer()
{
    const LifeWatch self = Watch();
    int result = OnControlTimer() ? 1 : 0;
    if (!self)
        return result;
    // Children tick only while they are visible and have m_runTimer set. The result is 1 when this
    // control or any child returned nonzero.
    m_controls.ForEach([&](MControl* c) {
        if (c->m_runTimer && c->m_visible && c->OnTimer())
            result = 1;
        return !self;
    });
    return result;
}

void MControl::Draw(Canvas& dc, Rect clip)
{
    if (!m_visible || !m_rect.Intersects(clip))
        return;
    if (m_manager && m_manager->HiddenByCover(this)) {
        // Beneath the face this paint starts at: only that face, if it is a child, draws.
        m_areaControls.ForEach([&](MControl* c) {
            if (c->m_rect.Intersects(m_rect))
                c->Draw(dc, clip);
            return false;
        });
        DrawSubControls(dc, clip);
        return;
    }
    // Drawing order: overlapping area controls first, then this control, then m_controls on top.
    m_areaControls.ForEach([&](MControl* c) {
        if (c->m_rect.Intersects(m_rect))
            c->Draw(dc, clip);
        return false;
    });
    DrawControl(dc, clip);
    DrawSubControls(dc, clip);
}

void MControl::ReleaseCaches()
{
    // Recurses through both child lists, dropping each cached canvas and clearing each update
    // flag.
    m_cache.reset();
    m_update = 0;
    auto release = [](MControl* c) {
        c->ReleaseCaches();
        return false;
    };
    m_controls.ForEach(release);
    m_areaControls.ForEach(release);
}

void MControl::UpdateMemDC(Canvas&, int cx, int cy)
{
    m_update = 1;
    // A new canvas is made only when none exists or the size changed.
    if (!m_cache || m_cache->Width() != cx || m_cache->Height() != cy)
        m_cache = Canvas::Create(cx, cy);
}

} // namespace Lumo
