/*
 * Renders a device layout as a PNG with cairo and pango: a shadowed case around the bounding box
 * of every key rectangle, a darker plate under the keys, and one two-tone cap per key with its
 * name as the legend. All colours come from the dark theme of Lumo, shaded by mixing towards white
 * or black. WriteKeyboardPicture makes a surface of the layout's width and height and draws the
 * case first, so the caps land on top of the plate, before writing the file. PictureName only maps
 * the layout's image name to a path under "keyboard/".
 */
#include "KeyboardPicture.h"

#include "lumo/Theme.h"
#include "platform/text/TextCodec.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;
using keystead::devicedesc::LayoutRect;

namespace KbdPics {
namespace {

// The case starts this many pixels outside the key field and is clamped to the picture edges in
// DrawCase.
constexpr int kCaseMargin = 18; // case beyond the outermost keys
// Applied on every side, so a key 40 pixels wide gets a cap 35 pixels wide.
constexpr double kCapInset = 2.5; // the gap between neighbouring caps shows the plate
constexpr double kCapRadius = 6;

struct Rgb {
    double r, g, b;
};
// Scales each 0–255 channel to cairo's 0–1 range, dropping alpha.
Rgb FromArgb(Lumo::ARGB c) { return {Lumo::RedOf(c) / 255.0, Lumo::GreenOf(c) / 255.0, Lumo::BlueOf(c) / 255.0}; }
// Linear blend: t = 0 gives a, t = 1 gives b, and Mix(base, white, 0.1) moves each channel a tenth
// of the way to white.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The radius is clamped to half the shorter side, so a rectangle 10 pixels high asked for radius
// 16 gets radius 5. The four quarter arcs run clockwise from the top right, and the new sub-path
// keeps the shape from being joined to the current point.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Vertical gradient from y0 to y1; the pattern can be released right away because the context
// keeps its own reference once it is the source.
void Gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Bounding box of all key rectangles; the INT_MAX/INT_MIN start lets the first key set every edge,
// and a layout with no keys falls back to the whole picture.
LayoutRect KeyField(const DeviceLayout& layout)
{
    LayoutRect field{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const LayoutKey& k : layout.keys) {
        field.left = std::min(field.left, k.rect.left);
        field.top = std::min(field.top, k.rect.top);
        field.right = std::max(field.right, k.rect.right);
        field.bottom = std::max(field.bottom, k.rect.bottom);
    }
    if (layout.keys.empty())
        field = {0, 0, layout.width, layout.height};
    return field;
}

void DrawCase(cairo_t* cr, const DeviceLayout& layout)
{
    const LayoutRect f = KeyField(layout);
    // Grows the field by the margin, but keeps it 1 pixel inside the picture: a field starting at
    // left 10 gives max(1, -8) = 1.
    const double x = std::max(1, f.left - kCaseMargin), y = std::max(1, f.top - kCaseMargin);
    const double r = std::min(layout.width - 1, f.right + kCaseMargin), b = std::min(layout.height - 1, f.bottom + kCaseMargin);
    const Rgb base = FromArgb(Lumo::kDarkTheme.surface);
    // A soft shadow, the case, then the plate between the keys.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    // The shadow sits 2 pixels right and 4 down and is filled first, so the case drawn over it
    // leaves only that offset visible.
    RoundedRect(cr, x + 2, y + 4, r - x, b - y, 16);
    cairo_fill(cr);
    Gradient(cr, y, b, Mix(base, {1, 1, 1}, 0.10), Mix(base, {0, 0, 0}, 0.25));
    RoundedRect(cr, x, y, r - x, b - y, 16);
    // Keeps the path so the same outline can be stroked as the border.
    cairo_fill_preserve(cr);
    const Rgb line = FromArgb(Lumo::kDarkTheme.line);
    cairo_set_source_rgb(cr, line.r, line.g, line.b);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const Rgb plate = Mix(FromArgb(Lumo::kDarkTheme.base), {0, 0, 0}, 0.3);
    cairo_set_source_rgb(cr, plate.r, plate.g, plate.b);
    // The plate reaches 4 pixels past the key field on each side and shows through the gaps that
    // kCapInset leaves between caps.
    RoundedRect(cr, f.left - 4, f.top - 4, f.right - f.left + 8, f.bottom - f.top + 8, 8);
    cairo_fill(cr);
}

void DrawLegend(cairo_t* cr, PangoFontDescription* font, const std::wstring& name, double x, double y, double w,
                double h)
{
    const std::string text = platform::ToUtf8(name);
    if (text.empty())
        return;
    PangoLayout* pl = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(pl, font);
    pango_layout_set_text(pl, text.c_str(), -1);
    // Limits the legend to the cap width in pango units; longer names are cut with an ellipsis at
    // the end.
    pango_layout_set_width(pl, int((w - 1) * PANGO_SCALE));
    pango_layout_set_ellipsize(pl, PANGO_ELLIPSIZE_END);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(pl, &tw, &th);
    // Legends sit in the upper left of the cap's top face, as printed caps have them.
    const double tx = x + 3, ty = y + std::max(3.0, std::min(6.0, (h - th) / 2));
    const Rgb text_c = FromArgb(Lumo::kDarkTheme.text);
    cairo_set_source_rgb(cr, text_c.r, text_c.g, text_c.b);
    cairo_move_to(cr, tx, ty);
    pango_cairo_show_layout(cr, pl);
    g_object_unref(pl);
}

void DrawCap(cairo_t* cr, PangoFontDescription* font, const LayoutKey& key)
{
    const double x = key.rect.left + kCapInset, y = key.rect.top + kCapInset;
    const double w = key.rect.right - key.rect.left - 2 * kCapInset, h = key.rect.bottom - key.rect.top - 2 * kCapInset;
    // Skips caps that are too small once inset: a key 9 pixels wide leaves w = 4 and draws
    // nothing.
    if (w <= 4 || h <= 4)
        return;
    const Rgb side = FromArgb(Lumo::kDarkTheme.surface);
    const Rgb face = FromArgb(Lumo::kDarkTheme.surfaceHover);
    // The cap's skirt, darker towards the bottom ...
    Gradient(cr, y, y + h, Mix(side, {1, 1, 1}, 0.08), Mix(side, {0, 0, 0}, 0.35));
    RoundedRect(cr, x, y, w, h, kCapRadius);
    cairo_fill(cr);
    // ... and its top face, set in towards the top like a sculpted cap.
    Gradient(cr, y + 2, y + h - 5, Mix(face, {1, 1, 1}, 0.12), face);
    RoundedRect(cr, x + 3, y + 2, w - 6, h - 7, kCapRadius - 2);
    cairo_fill(cr);
    DrawLegend(cr, font, key.name, x + 1, y + 1, w - 2, h - 7);
}

} // namespace

std::wstring PictureName(const DeviceLayout& layout)
{
    const std::wstring& image = layout.image;
    // Rejects any slash and the "." and ".." names, so the returned path cannot leave the keyboard
    // folder.
    if (image.empty() || image.find_first_of(L"/\\") != std::wstring::npos || image == L"." || image == L"..")
        return {};
    return L"keyboard/" + image;
}

bool WriteKeyboardPicture(const DeviceLayout& layout, const std::string& path)
{
    // Bounds the surface before allocating it; at the 8192 limit an ARGB32 picture takes 256 MiB.
    if (layout.width <= 0 || layout.height <= 0 || layout.width > 8192 || layout.height > 8192)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
    cairo_t* cr = cairo_create(surface);
    DrawCase(cr, layout);
    // One font description serves every legend and is freed only after all caps are drawn.
    PangoFontDescription* font = pango_font_description_from_string("Open Sans Semibold 9px");
    for (const LayoutKey& key : layout.keys)
        DrawCap(cr, font, key);
    pango_font_description_free(font);
    cairo_destroy(cr);
    // The surface is destroyed whether or not the PNG was written.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace KbdPics
