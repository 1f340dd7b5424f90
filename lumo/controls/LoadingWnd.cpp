/*
 * Builds a borderless tool popup that is centred after creation and holds a loading animation, a
 * logo and a close button. The animation runs on the window's timer list, and a click on the close
 * button cancels through DoCancel.
 */
#include "lumo/LoadingWnd.h"

#include "lumo/MButton.h"
#include "lumo/MPicture.h"
#include "lumo/Notifications.h"

namespace Lumo {

HWND LoadingWnd::Create(HWND owner, Rect rect)
{
    const HWND hwnd = MDialog::Create(owner, L"Loading Window", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                      WS_EX_TOOLWINDOW, rect);
    if (hwnd)
        CenterWindow();
    return hwnd;
}

void LoadingWnd::InitUI(Rect c)
{
    const int size = 100;
    // The 100-px animation is centred horizontally and sits 10 px below the vertical centre. It
    // runs only if one of the two paths loads; the nested path is tried first.
    auto* gif = static_cast<CGifPicture*>(CreateControl(
        L"CGifPicture", kAnimationId, Rect((c.Width() - size) / 2, (c.Height() - size) / 2 + 10,
                                           (c.Width() + size) / 2, (c.Height() + size) / 2 + 10)));
    if (gif && (gif->SetImage(L"loading\\loading.gif", 1) || gif->SetImage(L"loading.gif", 1))) {
        gif->SetRunState(1, 0);
        GetPaintManager().AddMTimer(gif);
    }
    if (auto* logo = static_cast<MPicture*>(CreateControl(L"MPicture", kLogoId, Rect(12, 8, c.right - 50, 40))))
        logo->SetImage(L"logo\\logo_loading.png", 1);
    if (auto* close = static_cast<CImageButton*>(
            CreateControl(L"CImageButton", kCloseId, Rect(c.right - 38, 8, c.right - 8, 38), L"")))
        close->SetImage(L"img_sys_close.png", 4);
    SetMTimer(10);
}

int LoadingWnd::OnMessage(UINT id, UINT code, UINT, LPARAM)
{
    if (id == kCloseId && code == MN_CLICK)
        DoCancel();
    return 0;
}

} // namespace Lumo
