// Edit fields, combo boxes and menus: their 4-state faces, the menu background and the
// small glyph strips they show.
#include "Theme.h"

#include <cmath>

namespace Skin {
namespace {

// The field look shared by edits and combo boxes: a dark well whose frame lights up
// under the mouse and takes the accent while it is pressed or editing.
void FieldFrame(cairo_t* cr, double w, double h, int state)
{
    const Rgba bodies[4] = {{0.055, 0.075, 0.105}, {0.075, 0.100, 0.140}, {0.040, 0.058, 0.085}, {0.045, 0.055, 0.070}};
    const Rgba frames[4] = {kLine, {0.290, 0.420, 0.480}, kAccent, {0.120, 0.140, 0.170}};
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
    Set(cr, bodies[state]);
    cairo_fill_preserve(cr);
    Set(cr, frames[state]);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

const Register kEdit("img_edit.png", [](const std::string& path) {
    return WriteStrip(path, 40, 30, 4, [](cairo_t* cr, int state) { FieldFrame(cr, 40, 30, state); });
});

// Frames 80 x 38 drawn as a nine-grid with margins 10, 10, 36, 10: the chevron lives in
// the right-hand 36 pixels.
const Register kCombo("img_combobox.png", [](const std::string& path) {
    return WriteStrip(path, 80, 38, 4, [](cairo_t* cr, int state) {
        FieldFrame(cr, 80, 38, state);
        Set(cr, kLine, state == 3 ? 0.5 : 1.0);
        cairo_rectangle(cr, 80 - 34, 9, 1, 20);
        cairo_fill(cr);
        Set(cr, state == 3 ? kTextDim : (state == 2 ? kAccent : kText));
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        const double cx = 80 - 17, cy = 19;
        if (state == 2) { // open: the chevron points up
            cairo_move_to(cr, cx - 5, cy + 2.5);
            cairo_line_to(cr, cx, cy - 2.5);
            cairo_line_to(cr, cx + 5, cy + 2.5);
        } else {
            cairo_move_to(cr, cx - 5, cy - 2.5);
            cairo_line_to(cr, cx, cy + 2.5);
            cairo_line_to(cr, cx + 5, cy - 2.5);
        }
        cairo_stroke(cr);
    });
});

// The drop-down list's background: a nine-grid with a 10-pixel border.
const Register kComboDrop("img_combobox_drop.png", [](const std::string& path) {
    return WritePng(path, 40, 40, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, 39, 39, 6);
        Set(cr, kSurface);
        cairo_fill_preserve(cr);
        Set(cr, kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});

// Menu background: a nine-grid of 64 x 64 with a border of up to 30 pixels.
const Register kMenu("img_menu_bk.png", [](const std::string& path) {
    return WritePng(path, 64, 64, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, 63, 63, 8);
        VerticalGradient(cr, 0, 64, kSurfaceHi, kSurface);
        cairo_fill_preserve(cr);
        Set(cr, kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});

// Small 4-state glyphs (16 x 16) for menu items and the edit field's button.
void Glyph(const char* name, int size, const std::function<void(cairo_t*, double)>& draw)
{
    static std::vector<Register> keep;
    keep.emplace_back(name, [size, draw](const std::string& path) {
        return WriteStrip(path, size, size, 4, [&](cairo_t* cr, int state) {
            if (state == 1 || state == 2) {
                cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - 1, 0, 2 * M_PI);
                Set(cr, kSurfaceHi, state == 1 ? 1.0 : 0.6);
                cairo_fill(cr);
            }
            Set(cr, state == 3 ? kTextDim : (state == 0 ? kText : kAccent));
            cairo_set_line_width(cr, 1.6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            draw(cr, size);
        });
    });
}

const bool kGlyphs = [] {
    Glyph("img_menu_check.png", 16, [](cairo_t* cr, double s) {
        cairo_move_to(cr, s * 0.2, s * 0.55);
        cairo_line_to(cr, s * 0.42, s * 0.76);
        cairo_line_to(cr, s * 0.82, s * 0.26);
        cairo_stroke(cr);
    });
    Glyph("img_menu_restore.png", 16, [](cairo_t* cr, double s) {
        cairo_arc(cr, s / 2, s / 2, s * 0.3, -M_PI * 0.9, M_PI * 0.6);
        cairo_stroke(cr);
        cairo_move_to(cr, s * 0.14, s * 0.22);
        cairo_line_to(cr, s * 0.22, s * 0.42);
        cairo_line_to(cr, s * 0.42, s * 0.36);
        cairo_stroke(cr);
    });
    Glyph("img_edit_clear.png", 24, [](cairo_t* cr, double s) {
        cairo_move_to(cr, s * 0.34, s * 0.34);
        cairo_line_to(cr, s * 0.66, s * 0.66);
        cairo_move_to(cr, s * 0.66, s * 0.34);
        cairo_line_to(cr, s * 0.34, s * 0.66);
        cairo_stroke(cr);
    });
    return true;
}();

} // namespace
} // namespace Skin
