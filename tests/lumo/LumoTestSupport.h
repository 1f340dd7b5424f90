/*
 * Test fixtures for the Lumo controls. Loading the header points SDL at its offscreen video
 * driver. ProbeControl logs each input hook and returns configurable results. It draws from a
 * cached strip of three state colours and picks the slot from `state`. Box subclasses it, forwards
 * notifications to its parent and creates child probes. RecordingOwner stores the notifications
 * and update requests it receives. TempSkins points the skin folder at a temporary directory and
 * writes cairo-drawn PNGs into it.
 */
#pragma once
#include "lumo/Canvas.h"
#include "lumo/MControl.h"
#include "lumo/MDialog.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "support/TestEnvironment.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace LumoTest {
using namespace Lumo;

// Runs before main: every window of the suite lives on SDL's offscreen driver.
inline const bool kHeadless = [] {
    // The final 0 means an SDL_VIDEODRIVER already in the environment is left as it is.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

// A control that records what reaches its hooks and paints itself as one colour per
// state through the caching contract (state 0 normal, 1 hover, 2 pressed).
class ProbeControl : public MControl {
public:
    ProbeControl(MObject* parent, UINT id, Rect rect, std::vector<std::string>* log = nullptr)
        : MControl(parent, id, rect), m_log(log)
    {
    }
    // The hooks return these values, so a test decides which events the probe consumes. By default
    // mouse down and move are consumed; scroll and key events are not.
    int consumeDown = 1;
    int consumeMove = 1;
    int consumeScroll = 0;
    int consumeKey = 0;
    int dblClk = 0;
    ARGB colors[3] = {0xFF204080, 0xFF40A0E0, 0xFF103050};
    int state = 0;
    int builds = 0;
    std::vector<std::pair<int, UINT>> scrolls;

    void SetDblClk(int v) { m_dblClk = v; }
    void Note(const std::string& what)
    {
        if (m_log)
            m_log->push_back(std::to_string(m_id) + ":" + what);
    }
    int OnControlLButtonDown(UINT, Point) override
    {
        // Pressing sets state 2. Only OnControlLButtonUp sets it back to 0, so mouse moves while
        // pressed cannot turn it into hover.
        Note("down");
        state = 2;
        return consumeDown;
    }
    int OnControlLButtonUp(UINT, Point) override
    {
        Note("up");
        state = 0;
        return 1;
    }
    int OnControlLButtonDblClk(UINT, Point) override
    {
        Note("dblclk");
        return 1;
    }
    int OnControlRButtonDown(UINT, Point) override
    {
        Note("rdown");
        return 1;
    }
    int OnControlMouseMove(UINT, Point pt) override
    {
        Note("move " + std::to_string(pt.x) + "," + std::to_string(pt.y));
        const int before = state;
        if (state != 2)
            state = m_rect.PtInRect(pt) ? 1 : 0;
        if (state != before)
            UpdateControl(0); // the frames stay valid; only the one shown changes
        return consumeMove;
    }
    int OnControlScroll(int delta, UINT flags, Point) override
    {
        scrolls.emplace_back(delta, flags);
        return consumeScroll;
    }
    int OnControlKeyDown(UINT key, UINT, UINT flags) override
    {
        Note("key " + std::to_string(key) + " " + std::to_string(flags));
        return consumeKey;
    }
    void DrawControl(Canvas& dc, Rect) override
    {
        const int w = m_rect.Width(), h = m_rect.Height();
        // The cache is rebuilt when an update is requested or no memory canvas exists yet. It is
        // 3w wide, and each slot gets a copy of what lies under the control before its colour is
        // painted over it.
        if (!GetUpdate() || !GetMemDC()) {
            UpdateMemDC(dc, w * 3, h);
            // `builds` counts cache rebuilds, so tests can check that a state change reused the
            // cache.
            ++builds;
            Canvas& cache = *GetMemDC();
            for (int i = 0; i < 3; ++i) {
                cache.CopyFrom(dc, m_rect, Point(i * w, 0));
                MRender::DrawColor(cache, Rect(i * w, 0, i * w + w, h), colors[i]);
            }
        }
        // The state picks the slot. With w = 100 and state 1 (hover), columns 100 to 199 of the
        // cache are copied to the control's position.
        dc.CopyFrom(*GetMemDC(), Rect(state * w, 0, state * w + w, h), m_rect.TopLeft());
    }

private:
    std::vector<std::string>* m_log;
};

// A container that passes its children's notifications on, as panels do.
class Box : public ProbeControl {
public:
    using ProbeControl::ProbeControl;
    int OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        // Messages from children are routed to OnMessage, which passes them up to the parent.
        // Without a parent the result is 0.
        return OnMessage(id, code, wParam, lParam);
    }
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
    }
    template <typename Child = ProbeControl>
    Child* Add(UINT id, Rect r, std::vector<std::string>* log = nullptr)
    {
        // The child gets the box's manager before it is added, so it belongs to the same paint
        // manager as its container.
        auto child = std::make_unique<Child>(this, id, r, log);
        child->SetManager(GetManager());
        return static_cast<Child*>(AddChild(std::move(child), 1));
    }
};

// An owner that records notifications and redraw requests.
class RecordingOwner : public MObject {
public:
    struct Update {
        Rect rect;
        int erase;
        MControl* control;
    };
    std::vector<Update> updates;
    std::vector<std::vector<LPARAM>> notes;
    int OnBaseMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        // Each notification is stored as four LPARAMs (id, code, wParam, lParam), so tests can
        // compare a whole note with one vector.
        notes.push_back({LPARAM(id), LPARAM(code), LPARAM(wParam), lParam});
        return 0;
    }
    int OnControlUpdate(Rect rect, int erase, MControl* control) override
    {
        updates.push_back({rect, erase, control});
        return 0;
    }
};

// A folder of generated skin images, used as the skin folder while it lives.
class TempSkins {
public:
    // The narrow path is widened one char at a time.
    TempSkins() { Manager::SetSkinFolder(std::wstring(Dir().begin(), Dir().end())); }
    ~TempSkins() { Manager::SetSkinFolder(L""); }
    // A w x h PNG painted by fn.
    std::string Png(const std::string& name, int w, int h, const std::function<void(cairo_t*)>& fn)
    {
        const std::string path = m_dir / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // fn draws on a fresh ARGB32 surface, which is then saved as a PNG. The returned path is
        // the full path of the file.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        fn(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
        return path;
    }
    const std::string& Dir() const { return m_dir.Path(); }

private:
    testenv::TempFolder m_dir;
};

inline void Fill(cairo_t* cr, double x, double y, double w, double h, ARGB c)
{
    // Channels are scaled to the 0–1 range. For example, 0xFF101010 gives 16/255 for red, green
    // and blue and an alpha of 1.
    cairo_set_source_rgba(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, AlphaOf(c) / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Un-premultiplied 0xAARRGGBB of a canvas pixel (exact for opaque pixels).
inline ARGB Pixel(const Canvas& c, int x, int y) { return c.GetPixel(x, y); }

// x goes in the low word and y in the high word, the layout mouse messages use.
inline LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

} // namespace LumoTest
