/*
 * Runs the platform layer on SDL2 with cairo image buffers. SdlWindow wraps one SDL window: it
 * maps show commands, bounds, cursors and drag areas onto SDL calls and copies the paint buffer
 * onto the window surface. SdlBackend starts SDL video with its first window, maps SDL window ids
 * to handles and turns SDL events into messages posted to those handles. Other threads end a wait
 * through Wake, which reaches whichever of the three wait paths is in use. GetPlatformBackend
 * creates an SdlBackend on first use unless SetPlatformBackend installed another.
 */
#include "DroppedFiles.h"
#include "SdlKeys.h"
#include "X11Desktop.h"
#include "Utf8.h"
#include "lumo/MControl.h"
#include "lumo/MWindow.h"
#include "lumo/Messages.h"
#include "lumo/PlatformWindow.h"
#include "lumo/TextInput.h"

#include <SDL.h>
#include <cairo.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Lumo {
namespace {

class SdlWindow final : public PlatformWindow {
public:
    SdlWindow(SDL_Window* window, bool translucent, bool noActivate)
        : m_window(window), m_translucent(translucent), m_noActivate(noActivate)
    {
    }
    ~SdlWindow() override
    {
        // The hit-test callback carries this pointer, so it is unregistered before the window is
        // destroyed.
        SDL_SetWindowHitTest(m_window, nullptr, nullptr);
        SDL_DestroyWindow(m_window);
    }

    SDL_Window* Native() const { return m_window; }

    void Show(int cmd) override
    {
        switch (cmd) {
        case SW_HIDE:
            SDL_HideWindow(m_window);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_MinimizeWindow(m_window);
            break;
        case SW_MAXIMIZE:
            SDL_ShowWindow(m_window);
            SDL_MaximizeWindow(m_window);
            break;
        case SW_RESTORE:
            SDL_ShowWindow(m_window);
            SDL_RestoreWindow(m_window);
            break;
        default:
            // Every command not listed above, plain showing included, lands here. The
            // no-activation hint is set only around this one show and then reset, so windows shown
            // later still take the focus.
            if (m_noActivate || cmd == SW_SHOWNOACTIVATE) {
                SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
                SDL_ShowWindow(m_window);
                SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
            } else {
                SDL_ShowWindow(m_window);
            }
            break;
        }
    }
    bool IsVisible() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    bool IsMinimized() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsMaximized() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0; }
    void SetTitle(const std::wstring& title) override { SDL_SetWindowTitle(m_window, Utf8::Narrow(title).c_str()); }
    Rect GetBounds() const override
    {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        SDL_GetWindowSize(m_window, &w, &h);
        return Rect(x, y, x + w, y + h);
    }
    void SetBounds(const Rect& r) override
    {
        SDL_SetWindowPosition(m_window, r.left, r.top);
        // SDL needs a positive size, so an empty or inverted rect becomes at least 1 by 1.
        SDL_SetWindowSize(m_window, std::max(1, r.Width()), std::max(1, r.Height()));
    }
    void SetTopmost(bool topmost) override { SDL_SetWindowAlwaysOnTop(m_window, topmost ? SDL_TRUE : SDL_FALSE); }
    void Raise() override { SDL_RaiseWindow(m_window); }
    void SetMouseCapture(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
    void SetCursor(CursorKind kind) override
    {
        SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
        switch (kind) {
        case CursorKind::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
        case CursorKind::Cross: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case CursorKind::SizeWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case CursorKind::SizeNS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
        case CursorKind::Hand: id = SDL_SYSTEM_CURSOR_HAND; break;
        default: break;
        }
        // One cursor per system shape is created on first use, kept for the life of the process
        // and shared by every window. Kinds without a case get the arrow.
        static std::map<SDL_SystemCursor, SDL_Cursor*> cursors;
        auto& c = cursors[id];
        if (!c)
            c = SDL_CreateSystemCursor(id);
        if (c)
            SDL_SetCursor(c);
    }
    void SetMinimumSize(int cx, int cy) override { SDL_SetWindowMinimumSize(m_window, cx, cy); }
    void SetMaximumSize(int cx, int cy) override { SDL_SetWindowMaximumSize(m_window, cx, cy); }

    // Wraps the buffer's pixels in an SDL surface and copies the update rectangle, clipped to the
    // buffer, onto the window surface at the same place. Only that rectangle is pushed to the
    // screen. Returns false when the window has no surface, the wrap fails or the screen update
    // fails.
    bool Present(const Canvas& buffer, const Rect& update, bool perPixelAlpha) override
    {
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target)
            return false;
        buffer.BeginRaw();
        cairo_surface_t* s = buffer.Surface();
        // On an alpha visual the compositor takes premultiplied ARGB, exactly the buffer's
        // layout; an opaque window is read without its alpha so that it stays opaque. Without
        // an alpha visual the colour shows over black.
        const Uint32 format = m_translucent && !perPixelAlpha ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(s), buffer.Width(),
                                                                 buffer.Height(), 32, cairo_image_surface_get_stride(s),
                                                                 format);
        if (!source)
            return false;
        // No blending: the buffer's pixels replace the window's instead of being mixed with what
        // was there.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        const Rect r = update.Intersect(buffer.Bounds());
        SDL_Rect rect{r.left, r.top, r.Width(), r.Height()};
        SDL_Rect dst = rect;
        SDL_BlitSurface(source, &rect, target, &dst);
        SDL_FreeSurface(source);
        return SDL_UpdateWindowSurfaceRects(m_window, &rect, 1) == 0;
    }
    bool SupportsPerPixelAlpha() const override { return m_translucent; }

    void SetDragTest(std::function<bool(Point)> test) override
    {
        m_dragTest = std::move(test);
        // An empty test unregisters the callback, so the whole window behaves normally again.
        SDL_SetWindowHitTest(m_window, m_dragTest ? &SdlWindow::HitTest : nullptr, this);
    }

    void SetIcon(const Canvas& icon) override
    {
        icon.BeginRaw();
        cairo_surface_t* s = icon.Surface();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(s), icon.Width(),
                                                                  icon.Height(), 32, cairo_image_surface_get_stride(s),
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            SDL_SetWindowIcon(m_window, surface);
            SDL_FreeSurface(surface);
        }
    }

    void ConfineCursor(bool confine) override { SDL_SetWindowMouseGrab(m_window, confine ? SDL_TRUE : SDL_FALSE); }

private:
    // Points the test accepts are reported draggable, so pressing there moves the window; area is
    // in window coordinates.
    static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* area, void* data)
    {
        auto* self = static_cast<SdlWindow*>(data);
        return self->m_dragTest && self->m_dragTest(Point(area->x, area->y)) ? SDL_HITTEST_DRAGGABLE
                                                                            : SDL_HITTEST_NORMAL;
    }

    SDL_Window* m_window;
    bool m_translucent;
    bool m_noActivate;
    std::function<bool(Point)> m_dragTest;
};

class SdlBackend final : public PlatformBackend {
public:
    // eventfd may fail and leave -1; every use of m_wakeFd checks for that.
    SdlBackend() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~SdlBackend() override
    {
        if (m_videoReady)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }

    // Returns null when video cannot start or SDL refuses the window. Each window starts
    // borderless and hidden, with its size clamped to at least 1 by 1, and the X display is taken
    // from the first window created.
    std::unique_ptr<PlatformWindow> CreateWindow(const PlatformWindowParams& p, HWND handle) override
    {
        if (!EnsureVideo())
            return nullptr;
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        // A window that never takes the focus is a tooltip to the desktop: no frame, no
        // focus, not managed.
        if (p.noActivate)
            flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_TOOLTIP;
        else if (p.toolWindow)
            flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
        if (p.topmost)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        SDL_Window* w = SDL_CreateWindow(Utf8::Narrow(p.title).c_str(), p.rect.left, p.rect.top, std::max(1, p.rect.Width()),
                                         std::max(1, p.rect.Height()), flags);
        if (!w)
            return nullptr;
        if (p.clickThrough)
            X11Desktop::SetClickThrough(w);
        if (!m_display)
            m_display = X11Desktop::DisplayOf(w);
        // Windows without a handle (tooltips, drag pictures, shadows) take no input.
        if (handle) {
            // Only windows with a handle are entered here; for the others HandleOf finds nothing
            // and Accepts turns all their input away.
            std::lock_guard lock(m_lock);
            m_handles[SDL_GetWindowID(w)] = handle;
        }
        return std::make_unique<SdlWindow>(w, m_translucent, p.noActivate);
    }

    void PumpEvents() override
    {
        if (!m_videoReady)
            return;
        // Cleared before polling, so a Wake that arrives while the queue drains pushes a fresh
        // event instead of being skipped.
        m_wakePending = false;
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Translate(e);
    }

    // Returns on input, a wake or the timeout; a negative timeout waits without limit. With an X
    // display it waits on the connection and the eventfd together. With another driver it waits
    // inside SDL. Before video is up it waits on the condition variable for m_wakeFlag.
    void WaitEvents(int timeoutMs) override
    {
        if (m_display) {
            // Not SDL's wait: a wake from another thread would have SDL send an X event to the
            // window it waits on, which the window thread may be destroying at that moment (the
            // server refuses the request, and Xlib's default answer ends the process).
            // Events SDL made by itself (a window shown or hidden) wait in its queue.
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                X11Desktop::WaitForInput(m_display, m_wakeFd, timeoutMs);
            // Empties the eventfd and clears the flag, so the next wait does not return at once on
            // an old wake.
            DrainWakes();
            return;
        }
        if (m_videoReady) {
            // Wake() pushes an event, so an endless wait ends with it: no need to look every so often.
            if (timeoutMs < 0)
                SDL_WaitEvent(nullptr);
            else
                SDL_WaitEventTimeout(nullptr, timeoutMs);
            return;
        }
        std::unique_lock lock(m_lock);
        auto woken = [&] { return m_wakeFlag; };
        if (timeoutMs < 0)
            m_wakeCv.wait(lock, woken);
        else
            m_wakeCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
        m_wakeFlag = false;
    }

    // The flag and notify serve the wait used before video is up. After that, only the first Wake
    // since the last pump writes the eventfd and pushes an event, so repeated wakes do not fill
    // the queue. The eventfd ends the X wait and the event ends SDL's.
    void Wake() override
    {
        {
            std::lock_guard lock(m_lock);
            m_wakeFlag = true;
        }
        m_wakeCv.notify_all();
        if (m_videoReady && !m_wakePending.exchange(true)) {
            if (m_wakeFd >= 0) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
            }
            SDL_Event e{};
            e.type = m_wakeEvent;
            SDL_PushEvent(&e);
        }
    }

    Point GetCursorPos() const override
    {
        int x = 0, y = 0;
        if (m_videoReady)
            SDL_GetGlobalMouseState(&x, &y);
        return Point(x, y);
    }

    // Before video starts this reports a 1920 by 1080 area at the origin; afterwards it reports
    // the usable bounds of the first display.
    Rect GetWorkArea() const override
    {
        SDL_Rect r{0, 0, 1920, 1080};
        if (m_videoReady)
            SDL_GetDisplayUsableBounds(0, &r);
        return Rect(r.x, r.y, r.x + r.w, r.y + r.h);
    }

    bool IsKeyHeld(UINT vk) const override
    {
        if (!m_videoReady)
            return false;
        // Shift, Control and Alt come from SDL's modifier state and the two mouse buttons from its
        // button mask. Any other key is looked up by scancode in the keyboard state array, with
        // codes outside the array rejected.
        const SDL_Keymod mods = SDL_GetModState();
        switch (vk) {
        case VK_SHIFT: return (mods & KMOD_SHIFT) != 0;
        case VK_CONTROL: return (mods & KMOD_CTRL) != 0;
        case VK_MENU: return (mods & KMOD_ALT) != 0;
        case VK_LBUTTON: return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
        case VK_RBUTTON: return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
        default: break;
        }
        const SDL_Scancode sc = SdlScancodeFromVirtualKey(vk);
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        return sc != SDL_SCANCODE_UNKNOWN && sc < count && state[sc];
    }

    int GetCaretBlinkTime() const override { return 530; }
    bool SupportsPerPixelAlpha() const override { return m_translucent; }

    std::wstring GetClipboardText() const override
    {
        // Without video, or when SDL refuses the text, the base implementation handles the
        // clipboard.
        if (!m_videoReady)
            return PlatformBackend::GetClipboardText();
        char* text = SDL_GetClipboardText();
        std::wstring result = text ? Utf8::Widen(text) : std::wstring();
        SDL_free(text);
        return result;
    }
    void SetClipboardText(const std::wstring& text) override
    {
        if (!m_videoReady || SDL_SetClipboardText(Utf8::Narrow(text).c_str()) != 0)
            PlatformBackend::SetClipboardText(text);
    }
    void StartTextInput(const Rect& caret) override
    {
        if (!m_videoReady)
            return;
        // The caret rectangle, widened to at least 1 by 1, tells the input method where to sit;
        // text input is started only if not already running.
        SDL_Rect r{caret.left, caret.top, std::max(1, caret.Width()), std::max(1, caret.Height())};
        SDL_SetTextInputRect(&r);
        if (!SDL_IsTextInputActive())
            SDL_StartTextInput();
    }
    void StopTextInput() override
    {
        if (m_videoReady && SDL_IsTextInputActive())
            SDL_StopTextInput();
    }

private:
    bool EnsureVideo()
    {
        if (m_videoReady)
            return true;
        // Hints are set before SDL_InitSubSystem because SDL reads them while starting video.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Window surfaces straight from the desktop, not through a GL renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Layered windows and shadows need an alpha visual; X only has a useful one while a
        // compositing manager runs.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        unsigned long visual = 0;
        // The translucent visual is looked for only when no driver is forced or x11 is.
        if (!driver || std::strcmp(driver, "x11") == 0)
            visual = X11Desktop::FindTranslucentVisual();
        if (visual)
            SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        const char* current = SDL_GetCurrentVideoDriver();
        const bool x11 = current && std::strcmp(current, "x11") == 0;
        if (x11)
            X11Desktop::InstallErrorHandler(); // after SDL's, which would end the process
        // Translucency counts only if a visual was found and x11 is the driver SDL actually chose.
        m_translucent = visual != 0 && x11;
        // The event type Wake pushes, registered once per backend.
        m_wakeEvent = SDL_RegisterEvents(1);
        // Text input (and with it the input method) runs only while an edit field edits.
        SDL_StopTextInput();
        m_videoReady = true;
        return true;
    }

    void DrainWakes()
    {
        std::uint64_t count = 0;
        // The eventfd is non-blocking, so the loop ends once the counter has been read and read
        // fails on the empty descriptor.
        while (m_wakeFd >= 0 && ::read(m_wakeFd, &count, sizeof count) > 0) {
        }
        std::lock_guard lock(m_lock);
        m_wakeFlag = false;
    }

    // Unknown ids, windows created without a handle among them, give a null handle.
    HWND HandleOf(Uint32 windowId)
    {
        std::lock_guard lock(m_lock);
        auto it = m_handles.find(windowId);
        return it == m_handles.end() ? HWND{} : it->second;
    }

    // Converts SDL state into message key flags: only the left and right buttons plus Shift and
    // Control are reported; other buttons and Alt are not.
    static WPARAM MouseFlags(Uint32 buttons)
    {
        WPARAM flags = 0;
        if (buttons & SDL_BUTTON_LMASK)
            flags |= MK_LBUTTON;
        if (buttons & SDL_BUTTON_RMASK)
            flags |= MK_RBUTTON;
        const SDL_Keymod mods = SDL_GetModState();
        if (mods & KMOD_SHIFT)
            flags |= MK_SHIFT;
        if (mods & KMOD_CTRL)
            flags |= MK_CONTROL;
        return flags;
    }

    // Input to a disabled window (an owner under a modal loop) is dropped, as the desktop does.
    static bool Accepts(HWND h)
    {
        MWindow* w = MWindow::FromHandle(h);
        return w && w->IsWindowEnabled();
    }

    void Translate(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_MOUSEMOTION: {
            const HWND h = HandleOf(e.motion.windowID);
            if (Accepts(h))
                PostMessageW(h, WM_MOUSEMOVE, MouseFlags(e.motion.state), MAKELPARAM(e.motion.x, e.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const HWND h = HandleOf(e.button.windowID);
            // Buttons other than left and right are dropped.
            if (!Accepts(h) || (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT))
                break;
            const bool left = e.button.button == SDL_BUTTON_LEFT;
            UINT msg;
            // SDL counts clicks in a row: each even count becomes a double click and each odd one
            // a plain press, so clicks 1, 2, 3, 4 give press, double click, press, double click.
            if (e.type == SDL_MOUSEBUTTONUP)
                msg = left ? WM_LBUTTONUP : WM_RBUTTONUP;
            else if (e.button.clicks >= 2 && e.button.clicks % 2 == 0)
                msg = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            else
                msg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
            PostMessageW(h, msg, MouseFlags(SDL_GetMouseState(nullptr, nullptr)), MAKELPARAM(e.button.x, e.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            const HWND h = HandleOf(e.wheel.windowID);
            if (!Accepts(h) || e.wheel.y == 0)
                break;
            // The wheel message carries the pointer in desktop coordinates, so the global position
            // is read. One notch gives y = 1 and a delta of WHEEL_DELTA, negated for a flipped
            // wheel.
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            const int delta = e.wheel.y * WHEEL_DELTA * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
            PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseFlags(SDL_GetMouseState(nullptr, nullptr))), delta),
                         MAKELPARAM(x, y));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const HWND h = HandleOf(e.key.windowID);
            const UINT vk = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
            if (!Accepts(h) || vk == 0)
                break;
            // With Alt held the key goes out as its system variant.
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            UINT msg = e.type == SDL_KEYDOWN ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Low word: repeat count 1. Bits 16 to 23: low byte of the scancode. Bit 30 is set on
            // auto-repeat, marking the key as already down.
            LPARAM lp = 1 | (LPARAM(e.key.keysym.scancode & 0xFF) << 16);
            if (e.key.repeat)
                lp |= LPARAM(1) << 30;
            PostMessageW(h, msg, vk, lp);
            break;
        }
        case SDL_TEXTINPUT: {
            const HWND h = HandleOf(e.text.windowID);
            if (!Accepts(h))
                break;
            // One WM_CHAR per wide character of the UTF-8 text, each with repeat count 1.
            for (wchar_t c : Utf8::Widen(e.text.text))
                PostMessageW(h, WM_CHAR, WPARAM(c), 1);
            break;
        }
        case SDL_TEXTEDITING: {
            const HWND h = HandleOf(e.edit.windowID);
            if (!Accepts(h))
                break;
            // SDL counts the cursor in characters, as our wide strings do.
            TextInput::SetComposition(h, TextInput::Composition{Utf8::Widen(e.edit.text), e.edit.start});
            PostMessageW(h, WM_IME_COMPOSITION, 0, 0);
            break;
        }
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(e.window);
            break;
        case SDL_DROPFILE: {
            const HWND h = HandleOf(e.drop.windowID);
            if (e.drop.file && Accepts(h)) {
                DroppedFiles::Push(h, Utf8::Widen(e.drop.file));
                PostMessageW(h, WM_DROPFILES, 0, 0);
            }
            // SDL hands over the file name, so it is freed whether or not it was delivered;
            // dropped text is ignored but freed too.
            SDL_free(e.drop.file);
            break;
        }
        case SDL_DROPTEXT:
            SDL_free(e.drop.file);
            break;
        default:
            break;
        }
    }

    // Events for handles with no MWindow are ignored. A resize takes the new size from the event,
    // while maximizing and restoring take it from the current client rect. Focus changes become
    // WM_NCACTIVATE, the message PopupTracker::BeforeMessage uses to track pop-up activation and
    // owner loss.
    void TranslateWindowEvent(const SDL_WindowEvent& w)
    {
        const HWND h = HandleOf(w.windowID);
        MWindow* window = MWindow::FromHandle(h);
        if (!window)
            return;
        switch (w.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            // Exposure invalidates the window directly instead of posting a message.
            window->Invalidate();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            PostMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w.data1, w.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            PostMessageW(h, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            const Rect r = window->GetClientRect();
            PostMessageW(h, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(r.Width(), r.Height()));
            break;
        }
        case SDL_WINDOWEVENT_RESTORED: {
            const Rect r = window->GetClientRect();
            PostMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
            window->Invalidate();
            break;
        }
        case SDL_WINDOWEVENT_MOVED:
            PostMessageW(h, WM_MOVE, 0, MAKELPARAM(w.data1, w.data2));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            PostMessageW(h, WM_MOUSELEAVE, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostMessageW(h, WM_NCACTIVATE, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostMessageW(h, WM_NCACTIVATE, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            PostMessageW(h, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wakeCv;
    bool m_wakeFlag = false;
    // Atomic because Wake and the queries read it from other threads.
    std::atomic<bool> m_videoReady{false};
    bool m_translucent = false;
    // Set by the first Wake since the last pump, so later ones skip the eventfd write and event
    // push.
    std::atomic<bool> m_wakePending{false};
    Uint32 m_wakeEvent = 0;
    // SDL window id to handle, guarded by m_lock.
    std::map<Uint32, HWND> m_handles;
    int m_wakeFd = -1;
    void* m_display = nullptr; // X11 only; set by the window thread, read only there
};

std::unique_ptr<PlatformBackend>& BackendSlot()
{
    // A function-local static, so the slot exists on first use whatever the initialization order.
    static std::unique_ptr<PlatformBackend> backend;
    return backend;
}

std::mutex g_backendLock;

} // namespace

PlatformBackend& GetPlatformBackend()
{
    // g_backendLock guards the slot for both this and SetPlatformBackend.
    std::lock_guard lock(g_backendLock);
    auto& slot = BackendSlot();
    if (!slot)
        slot = std::make_unique<SdlBackend>();
    return *slot;
}

void SetPlatformBackend(std::unique_ptr<PlatformBackend> backend)
{
    std::lock_guard lock(g_backendLock);
    // Passing null makes the next GetPlatformBackend create a fresh SdlBackend.
    BackendSlot() = std::move(backend);
}

} // namespace Lumo
