#pragma once

typedef struct SDL_Window SDL_Window;

// What the X desktop offers beyond SDL2: a visual with an alpha channel (only worth
// asking for while a compositing manager runs), windows the pointer passes through, errors
// that do not end the process, and a wait for input that other threads can end without
// sending anything to a window.
namespace Lumo::X11Desktop {

// The id of a 32-bit TrueColor visual when $DISPLAY has a compositing manager, else 0.
unsigned long FindTranslucentVisual();
// Gives the window an empty input shape; false when the desktop is not X11 or lacks XShape.
bool SetClickThrough(SDL_Window* window);

// Xlib's own handler ends the process on any error, also on a request that names a window
// another client or the desktop has just destroyed. This one writes the error to stderr and
// carries on. Set after SDL's video start, which sets a handler of its own that ends too.
void InstallErrorHandler();
// The X errors the handler has seen since the process started.
unsigned long ErrorCount();

// The display connection of an SDL window on X11; null on any other video driver.
void* DisplayOf(SDL_Window* window);
// Waits until the display has input, wakeFd is readable or timeoutMs passes (-1: no limit).
// Returns at once when events are already queued on the display.
void WaitForInput(void* display, int wakeFd, int timeoutMs);

} // namespace Lumo::X11Desktop
