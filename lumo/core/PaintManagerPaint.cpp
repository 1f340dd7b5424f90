// Painting side of the paint manager: redraw requests and the paint pipeline.
#include "Caret.h"
#include "lumo/MControl.h"
#include "lumo/MRender.h"
#include "lumo/MWindow.h"
#include "lumo/Overlay.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"

#include <cairo.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace Lumo {

void PaintManager::Invalidate() { InvalidateRect(GetClientRect(), 1); }

void PaintManager::InvalidateRect(Rect rect, int erase)
{
    WakeMTimer();
    if (!m_owner || !m_owner->GetSafeHwnd())
        return;
    // A layered window is always invalidated in full. This matches Compose, which clips to and
    // presents the whole client area when layered.
    m_owner->InvalidateRect(m_layered ? GetClientRect() : rect, erase);
}

// Invalidates rect together with the rectangle of each visible control drawn after the requester's
// top-level ancestor that overlaps it. Each such control is flagged for update so that it repaints
// over the change. Example: rect (10,10,50,50) and a later visible control at (40,40,100,100) give
// an invalidated (10,10,100,100). With no control, or one whose chain reaches no top-level entry,
// only rect itself is invalidated. Always returns 0.
int PaintManager::OnControlUpdate(Rect rect, int erase, MControl* control)
{
    WakeMTimer();
    if (erase && control)
        control->SetUpdate(0, m_bodyColor);
    // The request's place in the drawing order is that of its top-level ancestor.
    MControl* marker = control;
    // Climbs the parent chain until it reaches a control held directly in m_areas or m_controls.
    while (marker && !m_controls.Contains(marker) && !m_areas.Contains(marker))
        marker = dynamic_cast<MControl*>(marker->GetParantObject());
    Rect invalid = rect;
    bool after = marker == nullptr;
    // Controls up to and including the marker are skipped; after turns on once the marker is
    // passed. Areas are visited before controls, the same order DrawControls draws them in.
    auto visit = [&](MControl* c) {
        if (c == marker) {
            after = true;
            return false;
        }
        if (after && marker && c->IsVisible() && c->GetRect().Intersects(rect)) {
            c->SetUpdate(0, m_bodyColor);
            invalid = invalid.Union(c->GetRect());
        }
        return false;
    };
    m_areas.ForEach(visit);
    m_controls.ForEach(visit);
    InvalidateRect(invalid, erase);
    return 0;
}

// With a background image, frame 0 is either nine-grid stretched over the client area or drawn at
// its own size. Without one, the border colour fills everything and the body colour fills all but
// an outer one-pixel ring.
void PaintManager::DrawBackground(Canvas& dc)
{
    const Rect client = dc.Bounds();
    if (m_bkImage) {
        const Canvas& frame = m_bkImage->Frame(0);
        if (m_backMode == BACK_MODE_NINEGRID)
            MRender::DrawImageFrame(dc, frame, client, 0, 0, frame.Width(), frame.Height(), m_backModeValue);
        else
            dc.DrawScaled(frame, frame.Bounds(), frame.Bounds());
        return;
    }
    MRender::DrawColor(dc, client, ArgbFromColorRef(m_borderColor, 254));
    Rect body = client;
    body.DeflateRect(1, 1);
    MRender::DrawColor(dc, body, ArgbFromColorRef(m_bodyColor, 254));
}

// Null and already listed controls are ignored, so each face appears at most once.
void PaintManager::AddCoveringFace(MControl* control)
{
    if (control && std::find(m_coveringFaces.begin(), m_coveringFaces.end(), control) == m_coveringFaces.end())
        m_coveringFaces.push_back(control);
}

// Clearing m_cover as well keeps the paint from holding a control that is no longer listed.
void PaintManager::RemoveCoveringFace(MControl* control)
{
    std::erase(m_coveringFaces, control);
    if (m_cover == control)
        m_cover = nullptr;
}

// While a cover is set, every control other than the cover is reported hidden. The first time the
// cover itself is asked about, m_cover is cleared, so the cover and everything asked about after
// it are drawn.
bool PaintManager::HiddenByCover(const MControl* control)
{
    if (!m_cover)
        return false;
    if (control != m_cover)
        return true;
    m_cover = nullptr; // the face itself and all after it are drawn
    return false;
}

// A visible covering face with a built cache whose rectangle, and each of its ancestors',
// holds the whole clip: the paint may start there.
const MControl* PaintManager::CoverFor(const Rect& clip) const
{
    // Faces are tried in the order they were added and the first that qualifies wins. A face
    // counts only while GetUpdate is nonzero and it has a memory canvas. Intersect(clip) == clip
    // means the rectangle contains the clip: (0,0,100,100) holds (10,10,20,20) but not
    // (90,90,110,110).
    for (const MControl* face : m_coveringFaces) {
        if (!face->GetUpdate() || !face->GetMemDC())
            continue;
        bool holds = true;
        for (const MControl* c = face; holds && c; c = dynamic_cast<const MControl*>(c->GetParantObject()))
            holds = c->IsVisible() && c->GetRect().Intersect(clip) == clip;
        if (holds)
            return face;
    }
    return nullptr;
}

void PaintManager::DrawControls(Canvas& dc, const Rect& clip)
{
    // The tree lock is held for the whole pass so the lists cannot change mid-draw. Areas go
    // first, so controls paint over them.
    std::lock_guard tree(ControlTreeLock());
    m_areas.ForEach([&](MControl* c) {
        c->Draw(dc, clip);
        return false;
    });
    m_controls.ForEach([&](MControl* c) {
        c->Draw(dc, clip);
        return false;
    });
}

// Renders the update region into the back buffer, clipped to it, or to the whole client area when
// layered. Without a cover it clears the clip and draws background then controls; the caret and
// overlay always go last so they sit on top.
void PaintManager::Compose(Rect update)
{
    const Rect client = GetClientRect();
    if (client.IsRectEmpty())
        return;
    // A resized client area needs a buffer of the new size, and a fresh buffer must be drawn in
    // full.
    if (!m_backBuffer || m_backBuffer->Width() != client.Width() || m_backBuffer->Height() != client.Height()) {
        m_backBuffer = Canvas::Create(client.Width(), client.Height());
        if (!m_backBuffer)
            return;
        update = client; // a new buffer holds nothing yet
    }
    update = update.Intersect(client);
    if (update.IsRectEmpty())
        return;
    Canvas& dc = *m_backBuffer;
    const Rect clip = m_layered ? client : update;
    Canvas::ClipGuard guard(dc, clip);
    // An animated keyboard picture repaints its own box many times a second: what lies
    // beneath its face need not be drawn first.
    m_cover = m_layered ? nullptr : CoverFor(clip);
    if (m_cover) {
        DrawControls(dc, clip);
        if (m_cover) { // never reached (a parent draws its children otherwise): everything
            m_cover = nullptr;
            dc.Clear(clip);
            DrawBackground(dc);
            DrawControls(dc, clip);
        }
    } else {
        dc.Clear(clip);
        DrawBackground(dc);
        DrawControls(dc, clip);
    }
    m_caret->Draw(dc, clip);
    if (m_layered)
        dc.FixAlpha(clip);
    m_overlay->Draw(dc);
}

// Returns the rectangle presented, which is the whole client area for a layered window. It returns
// an empty rect when there is no owner, nothing to update, the window is iconic, initialization
// has not happened or there is no back buffer. m_paintPauseMs adds a fixed sleep after each
// present.
Rect PaintManager::OnPaint()
{
    if (!m_owner)
        return Rect();
    const Rect update = m_owner->BeginPaint();
    if (update.IsRectEmpty() || m_owner->IsIconic() || !m_initialized)
        return Rect();
    const Rect client = GetClientRect();
    Compose(update);
    if (!m_backBuffer)
        return Rect();
    const Rect shown = m_layered ? client : update;
    Present(shown);
    if (m_paintPauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_paintPauseMs));
    return shown;
}

void PaintManager::Present(const Rect& update)
{
    // Per-pixel alpha is asked for only when the window is layered and its platform window
    // supports it. m_presentCount counts only buffers actually handed over.
    PlatformWindow* window = m_owner ? m_owner->GetPlatformWindow() : nullptr;
    if (!window || !m_backBuffer)
        return;
    window->Present(*m_backBuffer, update, m_layered && window->SupportsPerPixelAlpha());
    ++m_presentCount;
}

} // namespace Lumo
