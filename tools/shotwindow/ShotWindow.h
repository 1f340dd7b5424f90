#pragma once
// What the screenshot tools share: a window that, a moment after it was shown, writes its whole
// picture to a file and closes, and the run that creates and shows it.
#include "lumo/MDialog.h"
#include "lumo/MRender.h"
#include "lumo/PaintManager.h"

#include <cstdio>
#include <string>

namespace shotwindow {

constexpr Lumo::UINT kShotTimer = 1;

// From the window's OnInitDialog: the picture is taken after `delayMs`, once everything has
// been painted and any scripted input has arrived.
inline void StartShotTimer(Lumo::MDialog& window, Lumo::UINT delayMs) { window.SetTimer(kShotTimer, delayMs); }

// From the window's OnTimer: on the shot timer composes the whole window, writes it to `path`
// and ends the modal run with OK. False for any other timer.
inline bool TakeShot(Lumo::MDialog& window, Lumo::UINT timer, const std::wstring& path)
{
    if (timer != kShotTimer)
        return false;
    window.KillTimer(kShotTimer);
    Lumo::PaintManager& paint = window.GetPaintManager();
    paint.Compose(window.GetClientRect());
    if (const Lumo::Canvas* picture = paint.GetBackBuffer(); picture && !path.empty())
        Lumo::MRender::SaveBitmapToFile(*picture, path);
    window.DoOK();
    return true;
}

// Creates the window (which reads its model's layout while it builds, setting `loaded`) and
// shows it until the shot is taken. 0 then; 1 without a display or a layout for `deviceType`.
inline int Show(Lumo::MDialog& window, const char* tool, const wchar_t* title, Lumo::Rect rect, const bool& loaded,
    const char* deviceType)
{
    if (!window.Create(Lumo::HWND{}, title, Lumo::WS_POPUP | Lumo::WS_CLIPSIBLINGS | Lumo::WS_CLIPCHILDREN, 0, rect)) {
        std::fprintf(stderr, "%s: no display\n", tool);
        return 1;
    }
    if (!loaded) {
        std::fprintf(stderr, "%s: no layout for device type %s\n", tool, deviceType);
        return 1;
    }
    window.CenterWindow();
    return window.ShowModal(Lumo::SW_SHOWNORMAL) == Lumo::IDOK ? 0 : 1;
}

} // namespace shotwindow
