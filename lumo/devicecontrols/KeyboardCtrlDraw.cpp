// The keyboard picture's face: key boxes in the overview, else the picture with outlines, kept
// twice in the cache: the face on top, the bare picture below it for repainting single keys.
#include "lumo/KeyboardCtrl.h"

#include "OutlineStamps.h"
#include "lumo/MRender.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace Lumo {
namespace {

constexpr ARGB kKeyBox = 0xFF007ACC;
constexpr ARGB kKeyTextShadow = 0xFF505050;
constexpr ARGB kKeyText = 0xFFFFFFFF;
constexpr ARGB kChosen = 0xFFFF7D00;
constexpr ARGB kFrameLine = 0xFF4CFF29;
constexpr int kOverviewFontPx = 10;
constexpr int kIconBand = 20; // a key with an icon keeps its text above the icon's band

// Draws the icon at its own size with its top-left corner at x,y.
void DrawIcon(Canvas& dc, const Image& icon, int x, int y)
{
    dc.DrawScaled(icon.Frame(), Rect(0, 0, icon.Width(), icon.Height()), Rect(x, y, x + icon.Width(), y + icon.Height()));
}

} // namespace

// Draws a key box inset by 1 pixel for each key, with its icon and a label shadowed 1 pixel down
// and right. Coordinates are converted from window to cache by removing the control's origin. The
// font follows m_scale but is never below 1 pixel; at Place's scale of 1.0 it is 10 pixels.
void KeyboardCtrl::PaintOverview(Canvas& cache)
{
    const FontSpec font{m_fontName, std::max(1, int(std::lround(kOverviewFontPx * m_scale))), m_fontStyle};
    for (const auto& k : m_keys) {
        Rect box = KeyWindowRect(*k);
        box.OffsetRect(-m_rect.left, -m_rect.top);
        box.DeflateRect(1, 1);
        MRender::DrawColor(cache, box, kKeyBox);
        Rect text = box;
        if (k->icon && !k->label.empty()) {
            // Example: in a box 60 high, the text keeps the top 40 pixels and the icon's top sits
            // 20 above the bottom.
            text.bottom = box.bottom - kIconBand;
            DrawIcon(cache, *k->icon, box.left + (box.Width() - k->iconWidth) / 2, box.bottom - kIconBand);
        } else if (k->icon) {
            DrawIcon(cache, *k->icon, box.left + (box.Width() - k->iconWidth) / 2,
                     box.top + (box.Height() - k->iconHeight) / 2);
        }
        if (k->label.empty())
            continue;
        Rect shadow = text;
        shadow.OffsetRect(1, 1);
        MRender::DrawString(cache, k->label, shadow, font, kKeyTextShadow, DT_CENTER, DT_VCENTER);
        MRender::DrawString(cache, k->label, text, font, kKeyText, DT_CENTER, DT_VCENTER);
    }
}

namespace {

// Raw copy inside one surface between boxes that do not overlap (the bare picture below the
// face to the face): Canvas::CopyFrom would go through a temporary surface for it.
void CopyWithin(Canvas& canvas, const Rect& from, Point to)
{
    // Each row is copied with memcpy, 4 bytes per pixel, so both boxes must lie inside the surface
    // and must not overlap. A box 100 wide copies 400 bytes per row.
    cairo_surface_t* s = canvas.Surface();
    canvas.BeginRaw();
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const std::size_t bytes = std::size_t(from.Width()) * 4;
    for (int y = 0; y < from.Height(); ++y)
        std::memcpy(data + std::size_t(to.y + y) * stride + std::size_t(to.x) * 4,
                    data + std::size_t(from.top + y) * stride + std::size_t(from.left) * 4, bytes);
    canvas.EndRaw();
}

} // namespace

void KeyboardCtrl::PaintPicture(Canvas& cache)
{
    if (!m_picture)
        return;
    // A positive set size wins over the image's own size; the whole image is scaled into that box
    // at the offset.
    const int w = m_pictureWidth > 0 ? m_pictureWidth : m_picture->Width();
    const int h = m_pictureHeight > 0 ? m_pictureHeight : m_picture->Height();
    cache.DrawScaled(m_picture->Frame(), Rect(0, 0, m_picture->Width(), m_picture->Height()),
                     Rect(m_offset.x, m_offset.y, m_offset.x + int(w * m_scale), m_offset.y + int(h * m_scale)));
}

ARGB KeyboardCtrl::OutlineOf(const KEY_INFO& key)
{
    // A result of 0 has no alpha, and PaintOutlines skips it: overview mode and unchosen keys in
    // choose mode draw no outline.
    switch (m_mode) {
    case kOverview: return 0;
    case kChoose:
        return key.checked || key.index == m_hovered || key.index == m_selected ? kChosen : 0;
    case kPreview: return GetPreviewOutline(key.index);
    default: return ArgbFromColorRef(key.color);
    }
}

// The key in cache coordinates, grown by the stamp reach to cover every pixel its outline can
// touch; an outline 3 wide reaches 3/2+1=2 pixels out.
Rect KeyboardCtrl::OutlineBox(const KEY_INFO& key) const
{
    Rect r = key.rect;
    r.OffsetRect(m_offset.x, m_offset.y);
    constexpr int reach = OutlineStamps::ReachOf(kOutlineWidth);
    r.InflateRect(reach, reach);
    return r;
}

// Paints the colours recorded in m_shown, not OutlineOf, so m_shown must hold one entry per key.
// Keys are drawn in order, so later keys cover earlier ones where outlines meet.
void KeyboardCtrl::PaintOutlines(Canvas& cache, const Rect& region)
{
    if (!m_stamps)
        m_stamps = std::make_unique<OutlineStamps>(kOutlineRadius, kOutlineWidth);
    for (const auto& k : m_keys) {
        const ARGB outline = m_shown[std::size_t(k->index)];
        if (!AlphaOf(outline) || !OutlineBox(*k).Intersects(region))
            continue;
        Rect r = k->rect;
        r.OffsetRect(m_offset.x, m_offset.y);
        m_stamps->Draw(cache, r, outline);
    }
}

void KeyboardCtrl::PaintDragFrame(Canvas& cache)
{
    if (m_mode != kChoose || !m_dragging || m_frameRect.IsRectEmpty())
        return;
    // The dashed 2-pixel line is inset by 1 pixel so the stroke stays inside the frame, whose
    // window coordinates are shifted into the cache.
    cairo_t* cr = cache.Cairo();
    cairo_save(cr);
    const double dash[] = {2.0, 2.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, RedOf(kFrameLine) / 255.0, GreenOf(kFrameLine) / 255.0, BlueOf(kFrameLine) / 255.0, 1);
    cairo_rectangle(cr, m_frameRect.left - m_rect.left + 1, m_frameRect.top - m_rect.top + 1, m_frameRect.Width() - 2,
                    m_frameRect.Height() - 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// When outlined, the cache is twice as tall: the face on top and the bare picture below. Steps run
// in order: background, picture, snapshot below, record colours and offset, then outlines and drag
// frame. Overview mode leaves m_shown empty, which disables partial repaints.
void KeyboardCtrl::BuildFace(Canvas& dc, int w, int h)
{
    const bool outlined = m_mode != kOverview;
    UpdateMemDC(dc, w, outlined ? 2 * h : h);
    Canvas* cache = GetMemDC();
    // Cleared before the cache check, so a missing cache also leaves FaceFitsKeys false.
    m_shown.clear();
    if (!cache)
        return;
    const Rect face(0, 0, w, h);
    // The background under the control is laid down first, so transparent parts of the picture
    // show it.
    cache->CopyFrom(dc, m_rect, Point(0, 0));
    if (!outlined) {
        Canvas::ClipGuard clip(*cache, face);
        PaintOverview(*cache);
        return;
    }
    {
        Canvas::ClipGuard clip(*cache, face);
        PaintPicture(*cache);
    }
    // The snapshot is taken after the picture but before any outline, so restoring from it removes
    // outlines only.
    CopyWithin(*cache, face, Point(0, h)); // the bare picture, for repainting single keys later
    m_shown.reserve(m_keys.size());
    for (const auto& k : m_keys)
        m_shown.push_back(OutlineOf(*k));
    // Storing the offset makes any later move of the picture fail FaceFitsKeys and force a
    // rebuild.
    m_faceOffset = m_offset;
    Canvas::ClipGuard clip(*cache, face);
    PaintOutlines(*cache, face);
    PaintDragFrame(*cache);
}

bool KeyboardCtrl::FaceFitsKeys() const
{
    return RepaintsKeysAlone() && m_shown.size() == m_keys.size() && m_faceOffset == m_offset;
}

// Returns false when only a full rebuild will do. On true, box holds the union of the changed
// keys' outline boxes in window coordinates, clipped to the control; it may be empty. Example:
// (10,10)-(30,30) and (50,10)-(70,30) give (10,10)-(70,30).
bool KeyboardCtrl::ChangedKeysBox(Rect& box)
{
    if (!GetUpdate() || !FaceFitsKeys())
        return false;
    box = Rect();
    for (const auto& k : m_keys) {
        if (OutlineOf(*k) == m_shown[std::size_t(k->index)])
            continue;
        Rect r = OutlineBox(*k);
        r.OffsetRect(m_rect.left, m_rect.top);
        box = box.IsRectEmpty() ? r : box.Union(r);
    }
    box = box.Intersect(m_rect);
    return true;
}

void KeyboardCtrl::RepaintChangedKeys(Canvas& cache, int w, int h)
{
    if (!FaceFitsKeys() || cache.Height() != 2 * h)
        return;
    const Rect face(0, 0, w, h);
    m_changed.clear();
    for (const auto& k : m_keys) {
        const ARGB outline = OutlineOf(*k);
        ARGB& shown = m_shown[std::size_t(k->index)];
        if (outline == shown)
            continue;
        shown = outline;
        const Rect box = OutlineBox(*k).Intersect(face);
        if (!box.IsRectEmpty())
            m_changed.push_back(box);
    }
    // Every box is restored before any outline is painted, so restoring one box cannot wipe an
    // outline just drawn for an overlapping neighbour.
    for (const Rect& box : m_changed)
        CopyWithin(cache, Rect(box.left, box.top + h, box.right, box.bottom + h), box.TopLeft());
    // Neighbours reaching into a box are outlined again over the restored picture, in key
    // order, so each box ends as a full rebuild would draw it.
    for (const Rect& box : m_changed) {
        Canvas::ClipGuard clip(cache, box);
        PaintOutlines(cache, box);
    }
}

void KeyboardCtrl::RedrawChangedKeys()
{
    Rect box;
    bool partial = false;
    {
        std::lock_guard lock(m_lock);
        partial = ChangedKeysBox(box);
    }
    if (!partial)
        Redraw();
    else if (m_visible && !box.IsRectEmpty())
        UpdateControl(box, 0, 0); // erase 0: the cached face stays and repaints the keys alone
}

void KeyboardCtrl::DrawControl(Canvas& dc, Rect)
{
    const int w = m_rect.Width(), h = m_rect.Height();
    if (w <= 0 || h <= 0)
        return;
    // With no update pending or no cache the face is rebuilt; otherwise only changed keys are
    // repainted into the existing cache.
    if (!GetUpdate() || !GetMemDC()) {
        // A short breath before a rebuild lets a burst of changes from the tick settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(m_lock);
        BuildFace(dc, w, h);
    } else {
        std::lock_guard lock(m_lock);
        RepaintChangedKeys(*GetMemDC(), w, h);
    }
    // Only the top h rows, the face, go to the screen; the bare copy below stays in the cache.
    if (const Canvas* cache = GetMemDC())
        dc.CopyFrom(*cache, Rect(0, 0, w, h), m_rect.TopLeft());
}

} // namespace Lumo
