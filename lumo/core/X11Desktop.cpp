#include "X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>

namespace Lumo::X11Desktop {
namespace {

std::atomic<unsigned long> g_errors{0};

int LogAndCarryOn(Display* display, XErrorEvent* error)
{
    const unsigned long seen = ++g_errors;
    // A burst of errors (a window gone while many requests named it) is not worth a line each.
    if (seen <= 20 || seen % 1000 == 0) {
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "lumo: X error %s (request %u.%u, resource 0x%lx), carrying on\n", text,
                     unsigned(error->request_code), unsigned(error->minor_code), error->resourceid);
    }
    return 0;
}

} // namespace

unsigned long FindTranslucentVisual()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return 0;
    Display* display = XOpenDisplay(name);
    if (!display)
        return 0;
    unsigned long id = 0;
    const int screen = DefaultScreen(display);
    // A compositing manager owns this selection; without one an alpha visual shows garbage.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    XVisualInfo info{};
    if (atom != None && XGetSelectionOwner(display, atom) != None &&
        XMatchVisualInfo(display, screen, 32, TrueColor, &info))
        id = info.visualid;
    XCloseDisplay(display);
    return id;
}

bool SetClickThrough(SDL_Window* window)
{
    Display* display = static_cast<Display*>(DisplayOf(window));
    if (!display)
        return false;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    SDL_GetWindowWMInfo(window, &wm);
    int eventBase = 0, errorBase = 0;
    if (!XShapeQueryExtension(display, &eventBase, &errorBase))
        return false;
    XShapeCombineRectangles(display, wm.info.x11.window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(display);
    return true;
}

void InstallErrorHandler() { XSetErrorHandler(&LogAndCarryOn); }

unsigned long ErrorCount() { return g_errors.load(); }

void* DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return wm.info.x11.display;
}

void WaitForInput(void* handle, int wakeFd, int timeoutMs)
{
    Display* display = static_cast<Display*>(handle);
    XFlush(display);
    // Events an earlier request read along with its reply sit in Xlib's queue, not on the socket.
    if (XEventsQueued(display, QueuedAfterReading) > 0)
        return;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A signal ends the wait early as any wake does; the caller looks and waits again.
    ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
}

} // namespace Lumo::X11Desktop
