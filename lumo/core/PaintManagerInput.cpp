// Input side of the paint manager: which control gets the mouse, the keyboard, the focus
// and the tooltip.
#include "DragSession.h"
#include "DroppedFiles.h"
#include "lumo/Image.h"
#include "lumo/MControl.h"
#include "lumo/MWindow.h"
#include "lumo/Messages.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"
#include "lumo/TooltipWindow.h"

namespace Lumo {
namespace {
// A point outside any control. It is sent as a move or button-up to tell a control the pointer has
// gone.
const Point kNowhere(-1, -1);

Point PointOf(LPARAM lParam) { return Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

bool IsMouseMessage(UINT message)
{
    // This range covers the move message and the left and right button down, up and double-click
    // messages. Middle-button messages are excluded.
    return (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK) || message == WM_MOUSEWHEEL;
}
} // namespace

LRESULT PaintManager::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LifeWatch self = Watch();
    // Each top-level control sees the raw message first. The first nonzero result, or the manager
    // being destroyed, ends processing here.
    if (m_controls.ForEach([&](MControl* c) { return c->OnWindowMessage(message, wParam, lParam) != 0 || !self; }))
        return 0;
    // For mouse messages, the low word of wParam holds the MK_ key and button flags.
    const UINT flags = UINT(wParam & 0xFFFF);
    if (m_tooltipWindow && IsMouseMessage(message))
        m_tooltipWindow->OnMouseMessage(message);
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            // Only sizes with both sides positive are applied. Zero keeps the system default.
            if (m_minTrack.cx > 0 && m_minTrack.cy > 0)
                info->ptMinTrackSize = Point(m_minTrack.cx, m_minTrack.cy);
            if (m_maxTrack.cx > 0 && m_maxTrack.cy > 0) {
                info->ptMaxTrackSize = Point(m_maxTrack.cx, m_maxTrack.cy);
                // Setting the maximized size to the maximum track size makes maximizing obey the
                // same limit.
                info->ptMaxSize = info->ptMaxTrackSize;
            }
        }
        return 1;
    }
    case WM_CHAR:
    case WM_IME_COMPOSITION:
        // Typed text belongs to the control with the focus, wherever it sits in the tree.
        if (m_focus)
            m_focus->OnWindowMessage(message, wParam, lParam);
        return 1;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_MOUSEHOVER:
        return 1;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the window's last message, so all window-bound data is torn down here.
        DestroyData();
        return 1;
    case WM_NCACTIVATE:
        OnActivate(wParam != 0);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return RouteKeyDown(UINT(wParam), lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return 0;
    case WM_TIMER:
        HandleTimer(UINT(wParam));
        return 0;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // The child handle comes from lParam. The message is reflected to that child as message +
        // OCM_BASE.
        const HWND child{std::uint32_t(lParam)};
        if (lParam && IsWindow(child))
            return Lumo::SendMessageW(child, message + OCM_BASE, wParam, lParam);
        return 0;
    }
    case WM_DROPFILES:
        DeliverDroppedFiles();
        return 1;
    case WM_MOUSEMOVE:
        RouteMouseMove(flags, PointOf(lParam));
        return 1;
    case WM_MOUSELEAVE:
        RouteMouseLeave();
        return 1;
    case WM_LBUTTONDOWN:
        return RouteButtonDown(true, flags, PointOf(lParam));
    case WM_RBUTTONDOWN:
        return RouteButtonDown(false, flags, PointOf(lParam));
    case WM_LBUTTONUP:
        return RouteButtonUp(true, flags, PointOf(lParam));
    case WM_RBUTTONUP:
        return RouteButtonUp(false, flags, PointOf(lParam));
    case WM_LBUTTONDBLCLK:
        return RouteDblClk(true, flags, PointOf(lParam));
    case WM_RBUTTONDBLCLK:
        return RouteDblClk(false, flags, PointOf(lParam));
    case WM_MOUSEWHEEL:
        return RouteWheel(wParam, lParam);
    default:
        return 0;
    }
}

MControl* PaintManager::HitTest(Point pt)
{
    MControl* hit = nullptr;
    // The lambda never stops the walk, so the last responding control in list order that contains
    // the point wins.
    m_controls.ForEach([&](MControl* c) {
        if (c->IsVisible() && c->GetRresponse() && c->PtInRect(pt))
            hit = c;
        return false;
    });
    return hit;
}

bool PaintManager::IsDragSpot(Point pt)
{
    if (!m_wndDrag)
        return false;
    MControl* hit = HitTest(pt);
    // The point counts as a drag spot only with window dragging on, and only when no control is
    // there or the control there refuses the mouse. IsDragSpot is the drag test Init installs.
    return !hit || !hit->OnCheckMouseResponse(0, pt);
}

void PaintManager::ArmTracking()
{
    m_tracking = true;
    m_hoverPending = true;
}

void PaintManager::RestartHoverWait()
{
    // The hover wait restarts on every move while a hover is pending, with a floor of 1 ms.
    if (m_hoverPending && m_owner)
        m_owner->SetTimer(TIMER_HOVER, UINT(std::max(1, GetPlatformBackend().GetHoverTime())));
}

void PaintManager::StopHoverWait()
{
    m_hoverPending = false;
    if (m_owner)
        m_owner->KillTimer(TIMER_HOVER);
}

void PaintManager::OnHoverTime()
{
    // Once per visit: tracking is armed again only after the pointer has left the window.
    StopHoverWait();
    if (m_owner)
        m_owner->PostMessageW(WM_MOUSEHOVER, m_lastFlags, MAKELPARAM(m_lastMouse.x, m_lastMouse.y));
}

void PaintManager::RouteMouseMove(UINT flags, Point pt)
{
    // The first move after the pointer left re-arms tracking and the once-per-visit hover notice.
    if (!m_tracking)
        ArmTracking();
    m_lastMouse = pt;
    m_lastFlags = flags;
    RestartHoverWait();
    if (m_drag) {
        // While a drag runs, moves go only to the drag session, in screen coordinates.
        m_drag->Move(m_owner->ClientToScreen(pt));
        return;
    }
    // A drag needs a left press on an enabled drag-drop control, the button still held, and enough
    // movement. If StartDrag finds no picture, the move is routed as usual.
    if (m_dragArmed && m_pressed && (flags & MK_LBUTTON) && DragSession::IsDragMove(m_dragStart, pt)) {
        StartDrag(pt);
        if (m_drag)
            return;
    }
    const LifeWatch self = Watch();
    // ShowCursor sets this flag when a control claims the cursor during the routing below.
    m_cursorClaimed = false;
    RouteMoveToControls(flags, pt);
    // No control under the pointer asked for a cursor of its own: the window's comes back.
    if (self && !m_cursorClaimed && m_cursorShown != CursorKind::None)
        ShowWindowCursor();
}

void PaintManager::RouteMoveToControls(UINT flags, Point pt)
{
    // While the pointer stays inside the current hover control and it accepts the mouse, only that
    // control gets the move.
    if (MControl* hover = m_hover; hover && hover->PtInRect(pt) && hover->OnCheckMouseResponse(flags, pt)) {
        hover->OnMouseMove(flags, pt);
        return;
    }
    ClearTooltip();
    if (m_pressed) {
        // The control that took the press keeps getting the moves, inside the window or not.
        if (MControl* hover = m_hover)
            hover->OnMouseMove(flags, pt);
        return;
    }
    const LifeWatch self = Watch();
    MControl* hover = nullptr;
    // Every control receives the move, under the pointer or not. The last one under the pointer
    // that responds becomes the new hover, which is null when there is none.
    m_controls.ForEach([&](MControl* c) {
        const LifeWatch alive = c->Watch();
        c->OnMouseMove(flags, pt);
        if (!self)
            return true;
        if (alive && c->PtInRect(pt) && c->GetRresponse())
            hover = c;
        return false;
    });
    if (self)
        m_hover = hover;
}

void PaintManager::RouteMouseLeave()
{
    ClearTooltip();
    StopHoverWait();
    m_tracking = false;
    // While a button is held, the hover is kept so the pressed control still gets the release.
    if (m_pressed)
        return;
    if (MControl* hover = m_hover) {
        const LifeWatch self = Watch();
        // The hovered control is told the pointer is outside it.
        hover->OnMouseMove(0, kNowhere);
        if (!self)
            return;
    }
    m_hover = nullptr;
    if (m_cursorShown != CursorKind::None)
        ShowWindowCursor();
}

int PaintManager::RouteButtonDown(bool left, UINT flags, Point pt)
{
    // The desktop moves the pointer before it presses; without a move the hover is refreshed here.
    if (!m_pressed && (!m_hover || !m_hover->PtInRect(pt)))
        m_hover = HitTest(pt);
    // If dropping the focus destroyed the manager, the press counts as handled.
    if (!DropForeignFocus())
        return 1;
    if (MControl* hover = PressableHover(flags, pt)) {
        if (left && hover->IsDragDrop() && hover->IsEnabled()) {
            m_dragArmed = true;
            m_dragStart = pt;
        }
        return Press(hover, left, false, flags, pt);
    }
    // A press on empty space with window dragging on releases capture. It then sends
    // WM_NCLBUTTONDOWN with HTCAPTION so the system moves the window.
    if (left && m_wndDrag && m_owner) {
        m_owner->ReleaseCapture();
        m_captured = false;
        const Point screen = m_owner->ClientToScreen(pt);
        m_owner->SendMessageW(WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), MAKELPARAM(screen.x, screen.y));
    }
    return 0;
}

int PaintManager::RouteButtonUp(bool left, UINT flags, Point pt)
{
    // A drag ends where the pointer is, inside this window: the button-up goes out as for
    // any release, then the window receives the dragged picture.
    std::unique_ptr<Canvas> dropped;
    // Only a left release finishes a drag. The picture is held until the button-up has been
    // routed.
    if (m_drag && left) {
        dropped = m_drag->Finish();
        m_drag.reset();
    }
    if (m_captured && m_owner)
        m_owner->ReleaseCapture();
    m_captured = false;
    m_pressed = false;
    m_dragArmed = false;
    int result = 0;
    MControl* hover = m_hover;
    if (hover && hover->IsVisible() && hover->GetRresponse()) {
        const Rect before = hover->GetRect();
        const LifeWatch self = Watch();
        if (left)
            hover->OnLButtonUp(flags, pt);
        else
            hover->OnRButtonUp(flags, pt);
        if (!self)
            return 1;
        // The hover is dropped if the release point lies outside the control's rect as it was
        // before the handler ran.
        if (m_hover == hover && !before.PtInRect(pt))
            m_hover = nullptr;
        result = 1;
    }
    if (dropped && m_owner)
        m_owner->SendMessageW(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(dropped.get()));
    return result;
}

void PaintManager::StartDrag(Point pt)
{
    m_dragArmed = false;
    Canvas* picture = m_hover ? m_hover->GetControlDropBitmap() : nullptr;
    if (!picture || !m_owner)
        return; // nothing to offer: the press goes on as an ordinary one
    m_captured = false; // the drag takes the pointer over from the capture
    m_drag = std::make_unique<DragSession>(*m_owner, *picture, m_owner->ClientToScreen(pt));
}

void PaintManager::CancelDrag()
{
    m_drag.reset();
    m_dragArmed = false;
}

void PaintManager::DeliverDroppedFiles()
{
    // Each dropped file that loads as an image is delivered as a button-up at the cursor, followed
    // by its first frame. Other files are skipped, and each image is freed after its iteration.
    for (const std::wstring& path : DroppedFiles::Take(m_hwnd)) {
        auto image = Image::LoadFromFile(path);
        if (!image || !m_owner)
            continue; // only pictures can be dropped
        const Point pt = m_owner->ScreenToClient(GetPlatformBackend().GetCursorPos());
        m_owner->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        m_owner->SendMessageW(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(&image->Frame(0)));
    }
}

int PaintManager::RouteDblClk(bool left, UINT flags, Point pt)
{
    // Unlike a press, a double-click refreshes the hover even while a button is held.
    if (!m_hover || !m_hover->PtInRect(pt))
        m_hover = HitTest(pt);
    if (!DropForeignFocus())
        return 1;
    MControl* hover = PressableHover(flags, pt);
    if (!hover)
        return 0;
    (left ? m_dblClkLeft : m_dblClkRight) = true;
    return Press(hover, left, true, flags, pt);
}

bool PaintManager::DropForeignFocus()
{
    // The focus stays when there is none or when it is on the control under the pointer. Otherwise
    // it is cleared before the press.
    if (!m_focus || m_focus == m_hover)
        return true;
    const LifeWatch self = Watch();
    SetFocusControl(nullptr); // an edit losing the focus may close the window
    return bool(self);
}

MControl* PaintManager::PressableHover(UINT flags, Point pt)
{
    MControl* hover = m_hover;
    if (hover && hover->IsVisible() && hover->GetRresponse() && hover->PtInRect(pt) &&
        hover->OnCheckMouseResponse(flags, pt))
        return hover;
    return nullptr;
}

int PaintManager::Press(MControl* hover, bool left, bool doubleClick, UINT flags, Point pt)
{
    m_pressed = true;
    const LifeWatch self = Watch();
    const LifeWatch alive = hover->Watch();
    // The focus is set before the press handler runs, and either step may destroy the manager or
    // the control.
    SetFocusControl(hover);
    if (!self)
        return 1;
    if (alive) {
        if (doubleClick)
            left ? hover->OnLButtonDblClk(flags, pt) : hover->OnRButtonDblClk(flags, pt);
        else
            left ? hover->OnLButtonDown(flags, pt) : hover->OnRButtonDown(flags, pt);
        if (!self)
            return 1;
    }
    // Capture is taken once per press, so moves and the release outside the window still arrive.
    if (!m_captured && m_owner) {
        m_owner->SetCapture();
        m_captured = true;
    }
    return 1;
}

int PaintManager::RouteWheel(WPARAM wParam, LPARAM lParam)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    Point pt = PointOf(lParam);
    // Wheel messages carry screen coordinates, so they are converted to client coordinates.
    if (m_owner)
        pt = m_owner->ScreenToClient(pt);
    // Integer division: 240 gives 2 notches, and -120 gives 1 notch towards the user. Any delta
    // smaller than 120 in magnitude gives 0, so nothing scrolls.
    const int notches = delta / WHEEL_DELTA;
    const UINT direction = delta < 0 ? 1 : 0; // 1: turned towards the user
    int consumed = 0;
    const LifeWatch self = Watch();
    for (int i = 0; i < std::abs(notches) && self; ++i) {
        // For each notch, the hover control is tried first. Otherwise top-level controls are tried
        // until one consumes it.
        if (MControl* hover = m_hover; hover && hover->OnScroll(1, direction, pt)) {
            consumed = 1;
            continue;
        }
        if (!self)
            break;
        if (m_controls.ForEach([&](MControl* c) { return c->OnScroll(1, direction, pt) != 0 || !self; }))
            consumed = 1;
    }
    return consumed;
}

UINT PaintManager::ModifierCode() const
{
    const auto& backend = GetPlatformBackend();
    UINT code = MODIFIER_NONE;
    // Alt wins over Shift and only one of the two is reported. Ctrl is ORed in, so Alt+Shift+Ctrl
    // gives MODIFIER_ALT | MODIFIER_CTRL.
    if (backend.IsKeyHeld(VK_MENU))
        code = MODIFIER_ALT;
    else if (backend.IsKeyHeld(VK_SHIFT))
        code = MODIFIER_SHIFT;
    if (backend.IsKeyHeld(VK_CONTROL))
        code |= MODIFIER_CTRL;
    return code;
}

int PaintManager::RouteKeyDown(UINT key, LPARAM)
{
    // Escape during a drag cancels it and is not passed to any control.
    if (m_drag && key == VK_ESCAPE) {
        CancelDrag();
        return 1;
    }
    const UINT modifiers = ModifierCode();
    const LifeWatch self = Watch();
    if (MControl* hover = m_hover; hover && hover->OnKeyDown(key, 1, modifiers))
        return 1;
    if (!self)
        return 0;
    int consumed = 0;
    m_controls.ForEach([&](MControl* c) {
        // The walk stops at the first nonzero result. consumed keeps the result of the last
        // control asked.
        consumed = c->OnKeyDown(key, 1, modifiers);
        return consumed != 0 || !self;
    });
    return consumed ? 1 : 0;
}

void PaintManager::OnActivate(bool active)
{
    m_active = active;
    if (!active) {
        // Deactivation ends drag, capture, double-click flags and the hover wait. A pressed
        // control gets a button-up at kNowhere and any other hover control gets a move, so neither
        // stays pressed or hot.
        CancelDrag();
        m_tracking = false;
        if (m_captured && m_owner)
            m_owner->ReleaseCapture();
        m_captured = false;
        m_dblClkLeft = m_dblClkRight = false;
        StopHoverWait();
        if (MControl* hover = m_hover) {
            const LifeWatch self = Watch();
            if (m_pressed)
                hover->OnLButtonUp(0, kNowhere);
            else
                hover->OnMouseMove(0, kNowhere);
            if (!self)
                return;
        }
        m_pressed = false;
        m_hover = nullptr;
    }
    Invalidate();
}

bool PaintManager::MoveFocusByTab(bool backwards)
{
    const auto items = m_controls.Items();
    std::vector<MControl*> focusable;
    for (MControl* c : items) {
        if (c->IsVisible() && c->IsEnabled() && c->IsTabStop())
            focusable.push_back(c);
    }
    if (focusable.empty())
        return false;
    MControl* next = nullptr;
    // This is -1 with no focus, and n when the focused control is not in focusable, because find
    // returns end.
    const int current = m_focus ? int(std::find(focusable.begin(), focusable.end(), m_focus) - focusable.begin()) : -1;
    const int n = int(focusable.size());
    if (current < 0 || current >= n) {
        // Not on a focusable control: the first one after it in list order (or the first / last).
        const int at = m_focus ? int(std::find(items.begin(), items.end(), m_focus) - items.begin()) : -1;
        if (!backwards) {
            for (MControl* c : focusable) {
                if (at < 0 || int(std::find(items.begin(), items.end(), c) - items.begin()) > at) {
                    next = c;
                    break;
                }
            }
            if (!next)
                next = focusable.front();
        } else {
            for (auto it = focusable.rbegin(); it != focusable.rend(); ++it) {
                if (at < 0 || int(std::find(items.begin(), items.end(), *it) - items.begin()) < at) {
                    next = *it;
                    break;
                }
            }
            if (!next)
                next = focusable.back();
        }
    } else {
        // The index wraps: with n = 3 and current 0, backwards gives (0+3-1)%3 = 2.
        next = focusable[std::size_t(backwards ? (current + n - 1) % n : (current + 1) % n)];
    }
    // When a lone focusable control already has the focus, this returns false so the Tab is not
    // consumed.
    if (next == m_focus)
        return false;
    SetFocusControl(next);
    return true;
}

int PaintManager::PreTranslateMessage(const Message* msg)
{
    if (!msg || msg->hwnd != m_hwnd)
        return 0;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_TAB) {
        const auto& backend = GetPlatformBackend();
        const bool shift = backend.IsKeyHeld(VK_SHIFT);
        const bool others = backend.IsKeyHeld(VK_CONTROL) || backend.IsKeyHeld(VK_MENU);
        // Tab with Ctrl or Alt held is left alone. Shift+Tab moves backwards, and a returned 1
        // consumes the key.
        if (!others && MoveFocusByTab(shift))
            return 1;
    }
    return 0;
}

void PaintManager::ShowCursor(CursorKind cursor)
{
    // The cursor is claimed even when it is unchanged, so RouteMouseMove does not restore the
    // window's arrow.
    m_cursorClaimed = true;
    if (cursor == m_cursorShown)
        return;
    m_cursorShown = cursor;
    if (m_owner && m_owner->GetPlatformWindow())
        m_owner->GetPlatformWindow()->SetCursor(cursor);
}

void PaintManager::ShowWindowCursor()
{
    // None marks the window's own arrow, so the next ShowCursor with any kind is applied.
    m_cursorShown = CursorKind::None;
    if (m_owner && m_owner->GetPlatformWindow())
        m_owner->GetPlatformWindow()->SetCursor(CursorKind::Arrow);
}

void PaintManager::ShowTooltip(const std::wstring& text, Rect rect, MControl* owner)
{
    if (text.empty()) {
        ClearTooltip();
        return;
    }
    m_tooltipText = text;
    m_tooltipRect = rect;
    m_tooltipOwner = owner;
    m_tooltipId = owner ? owner->GetControlID() : 0;
    // The tooltip window is created lazily, once the owner window has a handle.
    if (!m_tooltipWindow && m_owner && m_owner->GetSafeHwnd())
        m_tooltipWindow = std::make_unique<TooltipWindow>(*m_owner);
    if (m_tooltipWindow)
        m_tooltipWindow->SetText(text);
}

void PaintManager::ClearTooltip()
{
    m_tooltipText.clear();
    m_tooltipOwner = nullptr;
    m_tooltipId = 0;
    if (m_tooltipWindow)
        m_tooltipWindow->Hide();
}

void PaintManager::SetWindowMixSize(int cx, int cy)
{
    m_minTrack = Size{cx, cy};
    // The size is stored in any case for WM_GETMINMAXINFO. The platform is told only when both
    // sides are positive.
    if (m_owner && m_owner->GetPlatformWindow() && cx > 0 && cy > 0)
        m_owner->GetPlatformWindow()->SetMinimumSize(cx, cy);
}

void PaintManager::SetWindowMaxSize(int cx, int cy)
{
    m_maxTrack = Size{cx, cy};
    if (m_owner && m_owner->GetPlatformWindow() && cx > 0 && cy > 0)
        m_owner->GetPlatformWindow()->SetMaximumSize(cx, cy);
}

} // namespace Lumo
