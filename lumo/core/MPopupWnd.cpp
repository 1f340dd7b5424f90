/*
 * Pop-up window built on the window base: at creation it rewrites its style through
 * SkinnedWindowStyle and adds WS_EX_TOOLWINDOW, and it closes itself when it loses activation.
 * Creation runs OnCreate and then OnInitDialog, which gives the handle to m_pm and calls InitUI
 * with the client rect; later size changes go to UISize. Messages this class does not finish are
 * passed to m_pm and then to the default procedure. Closing is posted rather than done inline, so
 * it runs from the queue after the current handler returns.
 */
#include "lumo/MPopupWnd.h"

#include "lumo/MControl.h"
#include "lumo/MDialog.h"

namespace Lumo {

MPopupWnd::MPopupWnd() : m_pm(this) {}

MPopupWnd::~MPopupWnd()
{
    // A handle that is still set means the window outlived the call to close it; destroying it
    // here lets its destroy messages reach this class's handlers and m_pm while they still exist.
    if (m_hWnd)
        DestroyWindow();
}

int MPopupWnd::OnInitDialog()
{
    m_pm.Init(m_hWnd, this);
    m_pm.EnableWndDrag(0);
    m_client = GetClientRect();
    InitUI(m_client);
    return 1;
}

void MPopupWnd::OnDestroyMessage(HWND)
{
    m_pm.DestroyData();
    PostNcDestroy();
}

void MPopupWnd::OnWindowCreated() { OnInitDialog(); }

LRESULT MPopupWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Any handler below may destroy the window and delete this object.
    const LifeWatch self = Watch();
    switch (message) {
    case WM_CREATE:
        // Returning -1 makes Create destroy the window and fail.
        return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)) ? 0 : -1;
    case WM_SIZE:
        OnSize(UINT(wParam), int(LOWORD(WPARAM(lParam))), int(HIWORD(WPARAM(lParam))));
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_NCACTIVATE:
        // Clicking anywhere else closes the pop-up.
        if (wParam == 0)
            PostMessageW(WM_CLOSE, 0, 0);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_USER_CLOSE_REQUEST:
        return OnUserCloseWindow(UINT(wParam), lParam);
    default:
        break;
    }
    // A handler above may have deleted this object or destroyed the window, so no member is
    // touched after that.
    if (!self || !m_hWnd)
        return 0;
    if (const LRESULT r = m_pm.OnWindowMessage(message, wParam, lParam))
        return r;
    // m_pm's handler may itself delete the object, so this is checked again before the default
    // procedure.
    if (!self)
        return 0;
    return DefWindowProc(message, wParam, lParam);
}

int MPopupWnd::PreTranslateMessage(Message* msg) { return m_pm.PreTranslateMessage(msg); }
void MPopupWnd::InitUI(Rect) {}
void MPopupWnd::UISize(Rect) {}
int MPopupWnd::OnMessage(UINT, UINT, UINT, LPARAM) { return 0; }

int MPopupWnd::OnUserCloseWindow(UINT wParam, LPARAM lParam)
{
    PostMessageW(WM_CLOSE, wParam, lParam);
    return 1;
}

void MPopupWnd::CloseWindow() { PostMessageW(WM_CLOSE, 0, 0); }

int MPopupWnd::OnCreate(CREATESTRUCT* cs)
{
    if (cs) {
        cs->style = SkinnedWindowStyle(cs->style);
        cs->exStyle |= WS_EX_TOOLWINDOW;
    }
    return 1;
}

int MPopupWnd::OnSize(UINT type, int, int)
{
    // Minimizing keeps the last layout and the last m_client.
    if (type == SIZE_MINIMIZED)
        return 0;
    m_client = GetClientRect();
    // A client area 0 or 1 pixel across gets no layout pass, but it is still repainted.
    if (m_client.Width() > 1 && m_client.Height() > 1)
        UISize(m_client);
    Invalidate();
    return 0;
}

int MPopupWnd::OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam)
{
    return OnMessage(id, code, wParam, lParam);
}

int MPopupWnd::OnControlUpdate(Rect rect, int erase, MControl* control)
{
    return m_pm.OnControlUpdate(rect, erase, control);
}

int MPopupWnd::SendMessageToParent(UINT code, UINT wParam, LPARAM lParam)
{
    // The owner is tried as a control, then as a dialog, then as any base window; the id passed on
    // is always 0, and a null owner yields 0.
    if (auto* control = dynamic_cast<MControl*>(m_owner))
        return control->OnMessage(0, code, wParam, lParam);
    if (auto* dialog = dynamic_cast<MDialog*>(m_owner))
        return dialog->OnMessage(0, code, wParam, lParam);
    return m_owner ? m_owner->OnBaseMessage(0, code, wParam, lParam) : 0;
}

MControl* MPopupWnd::CreateControl(const wchar_t* className, UINT id, Rect rect, const wchar_t* title, int visible,
                                   int enabled)
{
    return m_pm.CreateControl(1, this, className, id, rect, title, visible, enabled);
}

} // namespace Lumo
