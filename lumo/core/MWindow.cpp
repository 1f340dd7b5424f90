/*
 * Core window object. Create registers a handle in WindowRegistry and makes a platform window
 * through the backend. It then drives WM_CREATE, WM_SIZE and OnWindowCreated by calling
 * OnWindowMessage directly, while queued messages reach the object through the static WndProc,
 * which finds it by handle. m_paintLock guards the cached client size and the invalid region:
 * InvalidateRect grows the region and wakes the backend, the loop turns it into WM_PAINT, and
 * BeginPaint takes it and clears it. DestroyWindow tears the window down in a fixed order that
 * ends with OnDestroyMessage, which may delete the object; ShowModal runs a nested loop while the
 * owner is disabled.
 */
#include "lumo/MWindow.h"

#include "LoopInternals.h"
#include "WindowRegistry.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/PlatformWindow.h"
#include "lumo/PopupTracker.h"

namespace Lumo {

MWindow::MWindow() = default;

MWindow::~MWindow()
{
    // Ending the life marker first makes any LifeWatch taken earlier report the object as gone.
    m_life.End();
    // A window object that dies with its window still open takes the window along, but
    // without calling back into the (already destroyed) derived parts.
    if (m_hWnd) {
        const HWND h = m_hWnd;
        // The timers and the queued messages for the handle go before its registry entry, so
        // nothing is dispatched to it afterwards.
        KillWindowTimers(h);
        DropMessagesFor(h);
        WindowRegistry::Release(h);
        m_platform.reset();
        m_hWnd = HWND{};
    }
    // This runs whether or not the window was open, so the Manager list keeps no pointer to a dead
    // object.
    Manager::DeleteWnd(this);
}

MWindow* MWindow::FromHandle(HWND hwnd) { return WindowRegistry::Find(hwnd); }

namespace {
// Window thread only, like the loops themselves.
std::vector<HWND>& RunningModalLoops()
{
    // Each ShowModal pushes its window here on entry and erases it on exit, so nested modal loops
    // stack in order.
    static std::vector<HWND> loops;
    return loops;
}
} // namespace

std::vector<HWND> FindWindowsByTitle(const std::wstring& title)
{
    std::vector<HWND> found;
    WindowRegistry::ForEach([&](HWND hwnd, MWindow* window) {
        // Only windows whose title matches exactly are collected; returning false keeps the walk
        // going over every registered window.
        if (window->GetWindowTextW() == title)
            found.push_back(hwnd);
        return false;
    });
    return found;
}

std::vector<HWND> ModalWindows()
{
    std::vector<HWND> live;
    // Windows already destroyed whose loops have not yet unwound are filtered out.
    for (HWND hwnd : RunningModalLoops())
        if (IsWindow(hwnd))
            live.push_back(hwnd);
    return live;
}

LRESULT MWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MWindow* window = WindowRegistry::Find(hwnd);
    // Messages for unregistered handles, such as ones that arrive after destruction, answer 0 and
    // reach no object.
    if (!window)
        return 0;
    PopupTracker::BeforeMessage(hwnd, message, wParam);
    // The client size is stored before the handler runs, so GetClientRect inside OnWindowMessage
    // already reports the new size; minimized sizes are not stored.
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED) {
        std::lock_guard lock(window->m_paintLock);
        window->m_clientSize = Size{int(LOWORD(WPARAM(lParam))), int(HIWORD(WPARAM(lParam)))};
    }
    return window->OnWindowMessage(message, wParam, lParam);
}

void MWindow::ShowWindow(int showCommand)
{
    if (!m_platform)
        return;
    const bool before = m_platform->IsVisible();
    m_platform->Show(showCommand);
    // Told at once, as the desktop would, so what depends on the window (its shadow)
    // shows and hides with it.
    const bool after = m_platform && m_platform->IsVisible();
    if (after != before)
        OnWindowMessage(WM_SHOWWINDOW, after ? 1 : 0, 0);
}

LRESULT MWindow::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LRESULT MWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        // The default close destroys the window at once; a derived handler that does not pass
        // WM_CLOSE on keeps the window open.
        DestroyWindow();
        return 0;
    case WM_PAINT:
        // Default painting only clears the invalid region, so the loop stops producing WM_PAINT
        // for it.
        BeginPaint();
        return 0;
    case WM_NCLBUTTONDOWN:
        // The desktop starts window moves itself from the drag test (SetDragTest).
        return wParam == WPARAM(HTCAPTION) ? 1 : 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

int MWindow::PreTranslateMessage(Message*) { return 0; }

HWND MWindow::Create(HWND parent, const wchar_t* title, DWORD style, DWORD exStyle, Rect rect)
{
    // A second Create on a live object returns the existing handle and ignores the new arguments.
    if (m_hWnd)
        return m_hWnd;
    NoteWindowThread();
    m_hWndParent = parent;
    m_style = style;
    m_exStyle = exStyle;
    m_title = title ? title : L"";
    m_bounds = rect;
    m_enabled = (style & WS_DISABLED) ? 0 : 1;
    // The handle is in the registry before the platform window is made, and it is released again
    // if that fails.
    const HWND handle = WindowRegistry::Allocate(this);

    PlatformWindowParams params;
    params.title = m_title;
    params.rect = rect;
    params.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
    params.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    params.noActivate = (exStyle & WS_EX_NOACTIVATE) != 0;
    params.owner = parent;
    m_platform = GetPlatformBackend().CreateWindow(params, handle);
    if (!m_platform) {
        WindowRegistry::Release(handle);
        return HWND{};
    }
    m_hWnd = handle;
    {
        const Rect b = m_platform->GetBounds();
        // The client size is seeded from the platform window's bounds, which may differ from rect.
        NoteClientSize(b.Width(), b.Height());
    }
    Manager::AddWnd(this);

    CREATESTRUCT cs{parent, rect, style, exStyle, m_title};
    // The CREATESTRUCT lets the WM_CREATE handler edit style and exStyle; a result of -1 destroys
    // the window, and Create returns a null handle.
    if (OnWindowMessage(WM_CREATE, 0, LPARAM(reinterpret_cast<std::intptr_t>(&cs))) == -1) {
        DestroyWindow();
        return HWND{};
    }
    // Edited styles are adopted only after WM_CREATE returns, so a WS_VISIBLE set there still
    // leads to showing below.
    m_style = cs.style;
    m_exStyle = cs.exStyle;
    {
        const Rect c = GetClientRect();
        // A synthetic WM_SIZE gives the handlers their first layout before OnWindowCreated runs.
        OnWindowMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
    }
    OnWindowCreated();
    // OnWindowCreated may destroy the window, and then Create fails without showing it.
    if (!m_hWnd)
        return HWND{};
    if (m_style & WS_VISIBLE)
        ShowWindow(SW_SHOWNORMAL);
    Invalidate();
    return m_hWnd;
}

int MWindow::ShowModal(int showCommand)
{
    if (!m_hWnd)
        return -1;
    // Only locals from here on: the window object may be deleted while the loop runs.
    const HWND self = m_hWnd;
    const HWND owner = m_hWndParent;
    ShowWindow(showCommand);
    // Only an owner that was enabled before is disabled, and only that owner is re-enabled
    // afterwards.
    const bool ownerWasEnabled = owner && Lumo::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        Lumo::EnableWindow(owner, false);
    auto releaseOwner = [&] {
        if (ownerWasEnabled && IsWindow(owner)) {
            Lumo::EnableWindow(owner, true);
            Lumo::SetFocus(owner);
        }
    };

    int result = 0;
    bool quit = false;
    int quitCode = 0;
    Message msg;
    RunningModalLoops().push_back(self);
    // The loop ends when the handle leaves the registry, that is when the window is destroyed, not
    // when WM_CLOSE arrives.
    while (IsWindow(self)) {
        // WM_QUIT ends the modal loop early; its code is posted again after clean-up, so the outer
        // loop quits too.
        if (!GetMessageW(msg)) {
            quit = true;
            quitCode = int(msg.wParam);
            break;
        }
        // A WM_CLOSE posted to this window sets the result from its wParam and gives the owner
        // back before the close is dispatched; MPopupWnd's posted close passes its wParam through
        // this way.
        if (msg.message == WM_CLOSE && msg.hwnd == self) {
            result = int(msg.wParam);
            releaseOwner();
        }
        // The object is looked up again on every turn because a handler may have deleted it;
        // without an object, the message is dispatched unfiltered.
        MWindow* window = FromHandle(self);
        if (!window || !window->PreTranslateMessage(&msg))
            DispatchMessageW(msg);
    }
    std::erase(RunningModalLoops(), self);
    // This runs again after the loop to cover a window that died without a posted WM_CLOSE;
    // IsWindow guards against an owner already destroyed.
    releaseOwner();
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

int MWindow::DestroyWindow()
{
    if (!m_hWnd)
        return 0;
    const HWND h = m_hWnd;
    PopupTracker::OwnerDestroyed(h);
    // WM_DESTROY is sent while the platform window still exists. After it come the release of the
    // platform window, WM_NCDESTROY, the removal of timers and queued messages (pending sends are
    // answered with 0) and the release of the registry entry.
    OnWindowMessage(WM_DESTROY, 0, 0);
    if (m_platform)
        m_platform->SetMouseCapture(false);
    m_platform.reset();
    OnWindowMessage(WM_NCDESTROY, 0, 0);
    KillWindowTimers(h);
    DropMessagesFor(h);
    WindowRegistry::Release(h);
    // From here on, IsWindow and FromHandle no longer see this window.
    m_hWnd = HWND{};
    {
        std::lock_guard lock(m_paintLock);
        m_invalid = Rect();
    }
    Manager::DeleteWnd(this);
    OnDestroyMessage(h); // may delete this
    return 1;
}

void MWindow::CenterWindow(MWindow* relativeTo)
{
    if (!m_hWnd)
        return;
    // Falls back to the work area when relativeTo is null or has no handle. With an area 1000 wide
    // starting at 0 and a window 400 wide, x is 300.
    const Rect area = relativeTo && relativeTo->GetSafeHwnd() ? relativeTo->GetWindowRect()
                                                               : GetPlatformBackend().GetWorkArea();
    const Rect own = GetWindowRect();
    const int x = area.left + (area.Width() - own.Width()) / 2;
    const int y = area.top + (area.Height() - own.Height()) / 2;
    // Moving through ApplyBounds sends WM_MOVE, as any other move does.
    ApplyBounds(Rect(x, y, x + own.Width(), y + own.Height()));
}

void MWindow::BringToTop()
{
    if (m_platform)
        m_platform->Raise();
}

void MWindow::SetIcon(const Canvas& icon)
{
    if (m_platform)
        m_platform->SetIcon(icon);
}

int MWindow::SetIcon(UINT resourceId)
{
    if (!m_platform)
        return 0;
    const ResourceModule* program = Manager::GetInstance();
    // PNG resources are tried first, then ICON, and only frame 0 of the image becomes the icon.
    auto image = MRender::LoadImageFromIDResource(resourceId, L"PNG", program);
    if (!image)
        image = MRender::LoadImageFromIDResource(resourceId, L"ICON", program);
    if (!image)
        return 0;
    m_platform->SetIcon(image->Frame(0));
    return 1;
}

bool MWindow::ModifyStyle(DWORD remove, DWORD add)
{
    if (!m_hWnd)
        return false;
    // Only the stored bits change; nothing is passed on to the platform window.
    m_style = (m_style & ~remove) | add;
    return true;
}

bool MWindow::ModifyExStyle(DWORD remove, DWORD add)
{
    if (!m_hWnd)
        return false;
    const DWORD before = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    // Only a change of WS_EX_TOPMOST reaches the platform window.
    if (m_platform && ((before ^ m_exStyle) & WS_EX_TOPMOST))
        m_platform->SetTopmost((m_exStyle & WS_EX_TOPMOST) != 0);
    return true;
}

Rect MWindow::GetWindowRect() const
{
    if (!m_platform)
        return Rect();
    return m_platform->GetBounds();
}

Rect MWindow::GetClientRect() const
{
    if (!m_hWnd)
        return Rect();
    std::lock_guard lock(m_paintLock);
    // The client rect always starts at 0,0 and is read under m_paintLock.
    return Rect(0, 0, m_clientSize.cx, m_clientSize.cy);
}

void MWindow::NoteClientSize(int cx, int cy)
{
    std::lock_guard lock(m_paintLock);
    m_clientSize = Size{cx, cy};
}

void MWindow::SetWindowTextW(const wchar_t* text)
{
    if (!m_hWnd)
        return;
    m_title = text ? text : L"";
    if (m_platform)
        m_platform->SetTitle(m_title);
}

std::wstring MWindow::GetWindowTextW() const { return m_hWnd ? m_title : std::wstring(); }
int MWindow::GetWindowTextLengthW() const { return int(GetWindowTextW().size()); }

int MWindow::EnableWindow(int enable)
{
    if (!m_hWnd)
        return 0;
    // Returns 1 when the window was disabled before the call; WS_DISABLED is kept in step with
    // m_enabled.
    const int wasDisabled = m_enabled ? 0 : 1;
    m_enabled = enable ? 1 : 0;
    if (m_enabled)
        m_style &= ~WS_DISABLED;
    else
        m_style |= WS_DISABLED;
    return wasDisabled;
}

int MWindow::IsWindowEnabled() const { return m_hWnd && m_enabled ? 1 : 0; }
int MWindow::IsWindowVisible() const { return m_platform && m_platform->IsVisible() ? 1 : 0; }
int MWindow::IsIconic() const { return m_platform && m_platform->IsMinimized() ? 1 : 0; }
int MWindow::IsZoomed() const { return m_platform && m_platform->IsMaximized() ? 1 : 0; }

void MWindow::InvalidateRect(Rect rect, int)
{
    if (!m_hWnd)
        return;
    // Clipping to the client rect means an area outside it invalidates nothing; repeated calls
    // merge into one union rect.
    const Rect clipped = rect.Intersect(GetClientRect());
    if (clipped.IsRectEmpty())
        return;
    {
        std::lock_guard lock(m_paintLock);
        m_invalid = m_invalid.Union(clipped);
    }
    // Wake lets a loop blocked in WaitEvents find the pending paint.
    GetPlatformBackend().Wake();
}

void MWindow::Invalidate() { InvalidateRect(GetClientRect(), 1); }

Rect MWindow::BeginPaint()
{
    std::lock_guard lock(m_paintLock);
    // The region is taken and cleared under one lock, so an invalidation from another thread lands
    // either in this paint or in the next one.
    const Rect r = m_invalid;
    m_invalid = Rect();
    return r;
}

Rect MWindow::GetUpdateRect() const
{
    std::lock_guard lock(m_paintLock);
    return m_invalid;
}

void MWindow::SetCapture()
{
    if (m_platform)
        m_platform->SetMouseCapture(true);
}

void MWindow::ReleaseCapture()
{
    if (m_platform)
        m_platform->SetMouseCapture(false);
}

void MWindow::SetFocus()
{
    if (m_platform)
        m_platform->Raise();
}

UINT MWindow::SetTimer(UINT id, UINT ms, TIMERPROC proc)
{
    // A timer with id 0 reports 1 as its id, and a failure, such as having no window, returns 0.
    return m_hWnd && SetWindowTimerProc(m_hWnd, id, ms, proc) ? (id ? id : 1) : 0;
}

int MWindow::KillTimer(UINT id) { return m_hWnd && KillWindowTimer(m_hWnd, id) ? 1 : 0; }

Point MWindow::ClientToScreen(Point pt) const
{
    // Screen conversion uses the origin of the window rect, so the client origin and the window
    // origin are treated as the same point.
    const Rect r = GetWindowRect();
    return Point(pt.x + r.left, pt.y + r.top);
}

Rect MWindow::ClientToScreen(Rect rc) const
{
    const Rect r = GetWindowRect();
    rc.OffsetRect(r.left, r.top);
    return rc;
}

Point MWindow::ScreenToClient(Point pt) const
{
    const Rect r = GetWindowRect();
    return Point(pt.x - r.left, pt.y - r.top);
}

Rect MWindow::ScreenToClient(Rect rc) const
{
    const Rect r = GetWindowRect();
    rc.OffsetRect(-r.left, -r.top);
    return rc;
}

void MWindow::ApplyBounds(const Rect& screenRect)
{
    if (!m_platform)
        return;
    const Rect before = m_platform->GetBounds();
    m_platform->SetBounds(screenRect);
    const Rect after = m_platform->GetBounds();
    // A WM_MOVE handler may destroy the window or delete the object, so the watch is taken before
    // it runs.
    const LifeWatch self = Watch();
    if (after.TopLeft() != before.TopLeft())
        OnWindowMessage(WM_MOVE, 0, MAKELPARAM(after.left, after.top));
    if (!self || !m_platform)
        return; // a handler destroyed the window
    // Only a size change updates the cached size, sends WM_SIZE and repaints.
    if (after.Width() != before.Width() || after.Height() != before.Height()) {
        NoteClientSize(after.Width(), after.Height());
        OnWindowMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.Width(), after.Height()));
        Invalidate();
    }
}

int MWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_platform)
        return 0;
    // HWND_TOPMOST and HWND_NOTOPMOST also update WS_EX_TOPMOST; any other insertAfter only raises
    // the window, unless SWP_NOZORDER or SWP_NOACTIVATE is set.
    if (insertAfter == HWND_TOPMOST) {
        m_exStyle |= WS_EX_TOPMOST;
        m_platform->SetTopmost(true);
    } else if (insertAfter == HWND_NOTOPMOST) {
        m_exStyle &= ~WS_EX_TOPMOST;
        m_platform->SetTopmost(false);
    } else if (!(flags & SWP_NOZORDER) && !(flags & SWP_NOACTIVATE)) {
        m_platform->Raise();
    }
    Rect r = m_platform->GetBounds();
    // A move keeps the current size, and a resize keeps the top-left point, which may be the new
    // one.
    if (!(flags & SWP_NOMOVE))
        r = Rect(x, y, x + r.Width(), y + r.Height());
    if (!(flags & SWP_NOSIZE))
        r = Rect(r.left, r.top, r.left + cx, r.top + cy);
    // With both SWP_NOMOVE and SWP_NOSIZE set, the bounds are left alone and no WM_MOVE or WM_SIZE
    // is sent.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
        ApplyBounds(r);
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    // When both show and hide flags are set, the window ends up hidden.
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return 1;
}

int MWindow::MoveWindow(int x, int y, int cx, int cy, int)
{
    if (!m_platform)
        return 0;
    ApplyBounds(Rect(x, y, x + cx, y + cy));
    return 1;
}

LRESULT MWindow::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd ? Lumo::SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

int MWindow::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd && Lumo::PostMessageW(m_hWnd, message, wParam, lParam) ? 1 : 0;
}

bool EnableWindow(HWND hwnd, bool enable)
{
    MWindow* w = MWindow::FromHandle(hwnd);
    // Returns true when the window was disabled before the call; an unknown handle gives false.
    return w && w->EnableWindow(enable ? 1 : 0);
}

bool IsWindowEnabled(HWND hwnd)
{
    MWindow* w = MWindow::FromHandle(hwnd);
    return w && w->IsWindowEnabled();
}

void SetFocus(HWND hwnd)
{
    if (MWindow* w = MWindow::FromHandle(hwnd))
        w->SetFocus();
}

} // namespace Lumo
