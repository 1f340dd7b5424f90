/*
 * Wraps a cairo ARGB32 image surface and its drawing context as an owned canvas, mixing direct
 * pixel access with cairo drawing. Pixel writers call BeginRaw to flush cairo's pending work
 * before touching memory, and EndRaw to tell cairo that memory changed. Rectangles are clipped to
 * the surface, and for writers that use WritableBounds, also to the current cairo clip. ClipGuard
 * pairs cairo_save with cairo_restore, so a temporary clip ends with its scope.
 */
#include "lumo/Canvas.h"

#include <cairo.h>
#include <cmath>

namespace Lumo {
namespace {
// Largest width or height that Create accepts.
constexpr int kMaxSide = 16384;
}

std::unique_ptr<Canvas> Canvas::Create(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A failed surface is still an object, and it must be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::unique_ptr<Canvas>(new Canvas(surface));
}

std::unique_ptr<Canvas> Canvas::Adopt(cairo_surface_t* surface)
{
    if (!surface)
        return nullptr;
    // Adopt takes ownership even when it fails: a surface with the wrong type, format or size is
    // destroyed here, not handed back.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 ||
        cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::unique_ptr<Canvas>(new Canvas(surface));
}

// The canvas owns one surface reference and its own cairo context. The stride can be larger than
// width * 4, so rows are found through it.
Canvas::Canvas(cairo_surface_t* surface)
    : m_surface(surface), m_cr(cairo_create(surface)), m_width(cairo_image_surface_get_width(surface)),
      m_height(cairo_image_surface_get_height(surface)), m_stride(cairo_image_surface_get_stride(surface))
{
}

Canvas::~Canvas()
{
    // The context holds its own reference to the surface, so destroying it and then the surface
    // releases both.
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

std::uint32_t* Canvas::Row(int y) const
{
    // Row y starts y * stride bytes into the pixel data. There is no bounds check, so callers clip
    // first.
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(m_surface) + std::size_t(y) * m_stride);
}

void Canvas::BeginRaw() const { cairo_surface_flush(m_surface); }
void Canvas::EndRaw() { cairo_surface_mark_dirty(m_surface); }

Canvas::ClipGuard::ClipGuard(Canvas& canvas, const Rect& rect) : m_cr(canvas.Cairo())
{
    cairo_save(m_cr);
    // Negative sizes are clamped to 0, giving an empty clip rather than a reversed rectangle.
    cairo_rectangle(m_cr, rect.left, rect.top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
    cairo_clip(m_cr);
}

Canvas::ClipGuard::~ClipGuard() { cairo_restore(m_cr); }

std::uint32_t Canvas::GetPixel(int x, int y) const
{
    // Reads outside the surface return 0.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    BeginRaw();
    return Row(y)[x];
}

void Canvas::SetPixel(int x, int y, std::uint32_t value)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    BeginRaw();
    Row(y)[x] = value;
    EndRaw();
}

Rect Canvas::WritableBounds() const
{
    // The clip's box in device pixels, whatever transform is in force.
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    cairo_restore(m_cr);
    // Fractional clip edges are widened to whole pixels. An empty clip gives an empty Rect before
    // any intersection.
    const Rect clip(int(std::floor(x1)), int(std::floor(y1)), int(std::ceil(x2)), int(std::ceil(y2)));
    return clip.IsRectEmpty() ? Rect() : clip.Intersect(Bounds());
}

void Canvas::FillSolidRect(const Rect& rect, COLORREF color)
{
    const Rect r = rect.Intersect(WritableBounds());
    if (r.IsRectEmpty())
        return;
    // COLORREF keeps red in its low byte; this reorders the channels into 0x00RRGGBB with alpha 0,
    // which FixAlpha can later make opaque.
    const std::uint32_t value = (std::uint32_t(GetRValue(color)) << 16) | (std::uint32_t(GetGValue(color)) << 8) |
                                std::uint32_t(GetBValue(color));
    BeginRaw();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = Row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = value;
    }
    EndRaw();
}

void Canvas::Clear(const Rect& rect)
{
    // Clear ignores the cairo clip and zeroes the whole rectangle within the surface.
    const Rect r = rect.Intersect(Bounds());
    if (r.IsRectEmpty())
        return;
    BeginRaw();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = Row(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = 0;
    }
    EndRaw();
}

void Canvas::FixAlpha(const Rect& rect)
{
    const Rect r = rect.Intersect(Bounds());
    if (r.IsRectEmpty())
        return;
    BeginRaw();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = Row(y);
        for (int x = r.left; x < r.right; ++x) {
            // Only pixels with alpha 0 and some color bits get alpha 0xFF. All-zero pixels stay
            // transparent, and pixels that have alpha keep it.
            if ((row[x] & 0xFF000000u) == 0 && (row[x] & 0x00FFFFFFu) != 0)
                row[x] |= 0xFF000000u;
        }
    }
    EndRaw();
}

void Canvas::CopyFrom(const Canvas& src, const Rect& srcRect, Point dst)
{
    // Clip against the source, then against this canvas, keeping both sides aligned.
    Rect s = srcRect.Intersect(src.Bounds());
    if (s.IsRectEmpty())
        return;
    // Shifts the destination by however much the source lost on its top or left. A srcRect
    // starting at x -3 and copied to x 10 is trimmed to start at 0 and lands at x 13.
    int dx = dst.x + (s.left - srcRect.left);
    int dy = dst.y + (s.top - srcRect.top);
    Rect d(dx, dy, dx + s.Width(), dy + s.Height());
    const Rect clipped = d.Intersect(WritableBounds());
    if (clipped.IsRectEmpty())
        return;
    // Whatever the clip trims from the destination is trimmed from the source too, so pixels stay
    // paired.
    s.left += clipped.left - d.left;
    s.top += clipped.top - d.top;
    src.BeginRaw();
    BeginRaw();
    if (&src == this) {
        // Overlapping copy inside one canvas goes through a temporary row.
        cairo_t* cr = m_cr;
        cairo_save(cr);
        cairo_surface_t* copy = cairo_surface_create_similar_image(m_surface, CAIRO_FORMAT_ARGB32, clipped.Width(),
                                                                   clipped.Height());
        cairo_t* tmp = cairo_create(copy);
        cairo_set_operator(tmp, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(tmp, m_surface, -s.left, -s.top);
        cairo_paint(tmp);
        cairo_destroy(tmp);
        // SOURCE replaces pixels, alpha included, instead of blending them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, copy, clipped.left, clipped.top);
        cairo_rectangle(cr, clipped.left, clipped.top, clipped.Width(), clipped.Height());
        cairo_fill(cr);
        cairo_surface_destroy(copy);
        cairo_restore(cr);
        return;
    }
    // Different canvases are copied row by row as raw pixels, with no blending.
    for (int y = 0; y < clipped.Height(); ++y) {
        const std::uint32_t* from = src.Row(s.top + y) + s.left;
        std::uint32_t* to = Row(clipped.top + y) + clipped.left;
        std::copy(from, from + clipped.Width(), to);
    }
    EndRaw();
}

void Canvas::DrawScaled(const Canvas& src, const Rect& srcRect, const Rect& dstRect, double opacity)
{
    if (srcRect.IsRectEmpty() || dstRect.IsRectEmpty())
        return;
    src.BeginRaw();
    cairo_t* cr = m_cr;
    ClipGuard clip(*this, dstRect);
    cairo_translate(cr, dstRect.left, dstRect.top);
    // Maps srcRect's size onto dstRect's size: 10 pixels drawn into 40 pixels scales x by 4.
    cairo_scale(cr, double(dstRect.Width()) / srcRect.Width(), double(dstRect.Height()) / srcRect.Height());
    // A sub-surface keeps the filter from pulling in pixels from outside srcRect.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(src.m_surface, srcRect.left, srcRect.top,
                                                               srcRect.Width(), srcRect.Height());
    cairo_set_source_surface(cr, part, 0, 0);
    // PAD repeats the edge pixels, so filtered borders don't fade into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, opacity);
    cairo_surface_destroy(part);
}

} // namespace Lumo
