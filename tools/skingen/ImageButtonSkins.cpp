// Picture buttons of the list pages: 4 frames of 30 x 30, a line glyph on a plate that
// lights up under the mouse.
#include "Theme.h"

#include <cmath>

namespace Skin {
namespace {

// Registers a four-frame strip of 30 x 30 under name: frame 0 a surface plate, 1 a lighter plate
// with accent frame and glyph, 2 a base plate with accent frame and the glyph nudged half a pixel,
// 3 a darker plate with dimmed glyph.
void ImageButton(const char* name, const std::function<void(cairo_t*)>& glyph)
{
    // Each call adds one Register, whose constructor puts the image into Registry() right away.
    static std::vector<Register> keep;
    // The writer is stored in the registry and may run after the caller's temporary glyph is gone,
    // so glyph is copied into it.
    keep.emplace_back(name, [glyph](const std::string& path) {
        return WriteStrip(path, 30, 30, 4, [&](cairo_t* cr, int f) {
            const Rgba plates[4] = {kSurface, kSurfaceHi, kBase, {0.05, 0.06, 0.08}};
            // The 1.5 inset puts the 1-pixel stroke on half-pixel coordinates, so the frame covers
            // whole pixels 1 to 2 and 28 to 29 instead of blurring across two.
            RoundedRect(cr, 1.5, 1.5, 27, 27, 6);
            Set(cr, plates[f]);
            cairo_fill_preserve(cr);
            Set(cr, f == 1 || f == 2 ? kAccent : kLine);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // The shift comes after the plate's stroke, so only the glyph moves.
            if (f == 2)
                cairo_translate(cr, 0.5, 0.5);
            // Frames 0 and 2 both take kText; only frame 1 gets an accent glyph.
            Set(cr, f == 3 ? kTextDim : f == 1 ? kAccent : kText);
            cairo_set_line_width(cr, 1.7);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            glyph(cr);
        });
    });
}

// A vertical arrow from `tail` to `tip` (heights), its head 4.5 pixels to each side.
void VerticalArrow(cairo_t* cr, double tail, double tip)
{
    // The barbs end 4.5 back from the tip toward the tail: VerticalArrow(cr, 21, 9) gives head
    // 13.5, so the barbs run from (10.5, 13.5) and (19.5, 13.5) to the tip at (15, 9), an upward
    // arrow.
    const double head = tip + (tail > tip ? 4.5 : -4.5);
    cairo_move_to(cr, 15, tail);
    cairo_line_to(cr, 15, tip);
    cairo_move_to(cr, 10.5, head);
    cairo_line_to(cr, 15, tip);
    cairo_line_to(cr, 19.5, head);
    cairo_stroke(cr);
}

// An open-topped tray from x 8 to 22, y 17 to 21, drawn under the import and export arrows.
void Tray(cairo_t* cr)
{
    cairo_move_to(cr, 8, 17);
    cairo_line_to(cr, 8, 21);
    cairo_line_to(cr, 22, 21);
    cairo_line_to(cr, 22, 17);
    cairo_stroke(cr);
}

// Runs while this file's statics initialise, registering every button; the true only gives the
// constant a value.
const bool kButtons = [] {
    ImageButton("imgbtn_add.png", [](cairo_t* cr) {
        cairo_move_to(cr, 15, 9);
        cairo_line_to(cr, 15, 21);
        cairo_move_to(cr, 9, 15);
        cairo_line_to(cr, 21, 15);
        cairo_stroke(cr);
    });
    ImageButton("imgbtn_del.png", [](cairo_t* cr) {
        cairo_move_to(cr, 9, 11);
        cairo_line_to(cr, 21, 11);
        cairo_move_to(cr, 13, 11);
        cairo_line_to(cr, 13, 9);
        cairo_line_to(cr, 17, 9);
        cairo_line_to(cr, 17, 11);
        cairo_move_to(cr, 10.5, 11);
        cairo_line_to(cr, 11.5, 21);
        cairo_line_to(cr, 18.5, 21);
        cairo_line_to(cr, 19.5, 11);
        cairo_stroke(cr);
    });
    ImageButton("imgbtn_edit.png", [](cairo_t* cr) {
        cairo_move_to(cr, 10, 20);
        cairo_line_to(cr, 11, 16.5);
        cairo_line_to(cr, 18.5, 9);
        cairo_line_to(cr, 21, 11.5);
        cairo_line_to(cr, 13.5, 19);
        cairo_close_path(cr);
        cairo_stroke(cr);
    });
    // The arrow's tip sits at y 17, pointing down into the tray.
    ImageButton("imgbtn_import.png", [](cairo_t* cr) {
        cairo_move_to(cr, 15, 8);
        cairo_line_to(cr, 15, 17);
        cairo_move_to(cr, 11.5, 13.5);
        cairo_line_to(cr, 15, 17);
        cairo_line_to(cr, 18.5, 13.5);
        cairo_stroke(cr);
        Tray(cr);
    });
    // The same arrow reversed: tail at 17 and tip at 8, pointing up out of the tray.
    ImageButton("imgbtn_export.png", [](cairo_t* cr) {
        cairo_move_to(cr, 15, 17);
        cairo_line_to(cr, 15, 8);
        cairo_move_to(cr, 11.5, 11.5);
        cairo_line_to(cr, 15, 8);
        cairo_line_to(cr, 18.5, 11.5);
        cairo_stroke(cr);
        Tray(cr);
    });
    // The macro page's event buttons: edit a delay (a clock), move up and down, delete.
    ImageButton("btn_record_time.png", [](cairo_t* cr) {
        // A circle of radius 6.5, then hands from 12 o'clock down to the centre and out toward the
        // lower right.
        cairo_arc(cr, 15, 15, 6.5, 0, 2 * M_PI);
        cairo_move_to(cr, 15, 11);
        cairo_line_to(cr, 15, 15);
        cairo_line_to(cr, 18, 17);
        cairo_stroke(cr);
    });
    ImageButton("btn_record_up.png", [](cairo_t* cr) { VerticalArrow(cr, 21, 9); });
    ImageButton("btn_record_down.png", [](cairo_t* cr) { VerticalArrow(cr, 9, 21); });
    ImageButton("btn_record_del.png", [](cairo_t* cr) {
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 20, 20);
        cairo_move_to(cr, 20, 10);
        cairo_line_to(cr, 10, 20);
        cairo_stroke(cr);
    });
    // The custom key dialog's browse button: a folder.
    ImageButton("btn_openfile.png", [](cairo_t* cr) {
        // The closed outline is the folder with its tab; the line at y 15 marks the flap.
        cairo_move_to(cr, 8, 20.5);
        cairo_line_to(cr, 8, 9.5);
        cairo_line_to(cr, 13, 9.5);
        cairo_line_to(cr, 15, 12);
        cairo_line_to(cr, 22, 12);
        cairo_line_to(cr, 22, 20.5);
        cairo_close_path(cr);
        cairo_move_to(cr, 8, 15);
        cairo_line_to(cr, 22, 15);
        cairo_stroke(cr);
    });
    return true;
}();

} // namespace
} // namespace Skin
