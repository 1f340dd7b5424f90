// The program's logo at the left of the caption strip (logo/logo.png, 160 x 30): a key cap and
// the program's name.
#include "Theme.h"

namespace Skin {
namespace {

const Register kLogo("logo/logo.png", [](const std::string& path) {
    return WritePng(path, 160, 30, [](cairo_t* cr) {
        RoundedRect(cr, 2.5, 3.5, 23, 23, 5);
        Set(cr, kAccent, 0.25);
        cairo_fill_preserve(cr);
        Set(cr, kAccent);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        RoundedRect(cr, 7.5, 7.5, 13, 11, 3);
        Set(cr, kAccent);
        cairo_fill(cr);
        cairo_select_font_face(cr, "Open Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 16);
        Set(cr, kText);
        cairo_move_to(cr, 33, 21);
        cairo_show_text(cr, "KEYSTEAD");
    });
});

} // namespace
} // namespace Skin
