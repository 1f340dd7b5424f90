// Skins of the standard controls: check and radio strips (8 frames: unchecked normal,
// hover, pressed, disabled, then the same checked), direction buttons, slider track and
// thumb, colour wheel and swatch, spin buttons, palette thumb, hint bubble and tip
// background, progress bar, level cells, switch and help mark.
#include "Theme.h"
#include "lumo/ColorWheel.h"

#include <cmath>

namespace Skin {
namespace {

constexpr Rgba kCheckedHover{0.361, 0.800, 0.910};
constexpr Rgba kDisabledFill{0.180, 0.200, 0.235};
constexpr Rgba kInk{0.035, 0.051, 0.075}; // dark marks on the accent

struct Look {
    Rgba fill;
    Rgba edge;
    Rgba mark;
    double lift; // pressed frames sink by a pixel
};

// The look of frame f of an 8-frame strip.
Look CheckLook(int f)
{
    const bool checked = f >= 4;
    switch (f % 4) {
    case 1: return checked ? Look{kCheckedHover, kCheckedHover, kInk, 0} : Look{kSurfaceHi, kAccent, kText, 0};
    case 2: return checked ? Look{kAccentDeep, kAccent, kText, 1} : Look{kBase, kAccent, kText, 1};
    case 3: return checked ? Look{kDisabledFill, kLine, kTextDim, 0} : Look{kBase, kLine, kTextDim, 0};
    default: return checked ? Look{kAccent, kAccent, kInk, 0} : Look{kSurface, {0.36, 0.42, 0.50}, kText, 0};
    }
}

bool CheckStrip(const std::string& path, bool radio)
{
    constexpr int s = 20;
    return WriteStrip(path, s, s, 8, [radio](cairo_t* cr, int f) {
        const Look look = CheckLook(f);
        cairo_translate(cr, 0, look.lift);
        if (radio)
            cairo_arc(cr, s / 2.0, s / 2.0 - 0.5, s / 2.0 - 2, 0, 2 * M_PI);
        else
            RoundedRect(cr, 2.5, 2, s - 5, s - 5, 4);
        Set(cr, look.fill);
        cairo_fill_preserve(cr);
        Set(cr, look.edge);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        if (f < 4)
            return;
        Set(cr, look.mark);
        if (radio) {
            cairo_arc(cr, s / 2.0, s / 2.0 - 0.5, 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 2.2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, 6, 10);
            cairo_line_to(cr, 9, 13);
            cairo_line_to(cr, 14.5, 6.5);
            cairo_stroke(cr);
        }
    });
}

const Register kCheck("btn_checkbox.png", [](const std::string& p) { return CheckStrip(p, false); });
const Register kRadio("btn_radiobox.png", [](const std::string& p) { return CheckStrip(p, true); });

// Direction buttons are radio buttons whose face is an arrow: 8 frames of 28 x 28.
bool DirectionStrip(const std::string& path, double angle)
{
    constexpr int s = 28;
    return WriteStrip(path, s, s, 8, [angle](cairo_t* cr, int f) {
        const Look look = CheckLook(f);
        cairo_translate(cr, 0, look.lift);
        RoundedRect(cr, 1.5, 1.5, s - 3, s - 4, 5);
        Set(cr, look.fill);
        cairo_fill_preserve(cr);
        Set(cr, look.edge);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_translate(cr, s / 2.0, s / 2.0 - 0.5);
        cairo_rotate(cr, angle);
        Set(cr, look.mark);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, -6, 0);
        cairo_line_to(cr, 6, 0);
        cairo_move_to(cr, 1, -5);
        cairo_line_to(cr, 6, 0);
        cairo_line_to(cr, 1, 5);
        cairo_stroke(cr);
    });
}

const Register kRight("btn_direction_right.png", [](const std::string& p) { return DirectionStrip(p, 0); });
const Register kDown("btn_direction_bottom.png", [](const std::string& p) { return DirectionStrip(p, M_PI / 2); });
const Register kLeft("btn_direction_left.png", [](const std::string& p) { return DirectionStrip(p, M_PI); });
const Register kUp("btn_direction_top.png", [](const std::string& p) { return DirectionStrip(p, -M_PI / 2); });

// Hue (degrees) to an RGB colour at full brightness and the given saturation, as the
// wheel control computes it.
Rgba Hue(double hue, double saturation)
{
    const Lumo::COLORREF c = Lumo::ColorFromHueSaturation(hue, saturation);
    return {Lumo::GetRValue(c) / 255.0, Lumo::GetGValue(c) / 255.0, Lumo::GetBValue(c) / 255.0};
}

// The colour wheel: hue counter-clockwise from the right, white in the middle; every
// pixel inside the disc is opaque so the wheel can be read back exactly.
const Register kWheel("img_circlepalette.png", [](const std::string& path) {
    constexpr int s = 140;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s, s);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const double c = s / 2.0, radius = s / 2.0;
    for (int y = 0; y < s; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < s; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c, d = std::hypot(dx, dy);
            // Soft one-pixel rim for an anti-aliased edge.
            const double alpha = std::clamp(radius - d, 0.0, 1.0);
            const Lumo::WheelPoint w = Lumo::WheelAt(Lumo::Point(int(std::floor(dx)), int(std::floor(dy))), radius);
            const Rgba col = Hue(w.hue, w.saturation);
            auto ch = [&](double v) { return uint32_t(std::lround(v * alpha * 255)); };
            row[x] = (uint32_t(std::lround(alpha * 255)) << 24) | (ch(col.r) << 16) | (ch(col.g) << 8) | ch(col.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
});

// "Full colour" swatch of the colour buttons: a rainbow sweep.
const Register kColorful("btn_colorful.png", [](const std::string& path) {
    constexpr int s = 32;
    return WritePng(path, s, s, [](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, s, s);
        for (int i = 0; i <= 6; ++i) {
            const Rgba c = Hue(i * 60.0, 1.0);
            cairo_pattern_add_color_stop_rgb(p, i / 6.0, c.r, c.g, c.b);
        }
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    });
});

// Slider track: two rows of 6 pixels, the filled part above the empty track.
const Register kSliderBack("img_slider_back.png", [](const std::string& path) {
    constexpr int w = 480, row = 6;
    return WritePng(path, w, 2 * row, [](cairo_t* cr) {
        RoundedRect(cr, 0, 0.5, w, row - 1, 2.5);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, kAccentDeep.r, kAccentDeep.g, kAccentDeep.b);
        cairo_pattern_add_color_stop_rgb(p, 0.4, kAccent.r, kAccent.g, kAccent.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        RoundedRect(cr, 0, row + 0.5, w, row - 1, 2.5);
        Set(cr, kLine);
        cairo_fill(cr);
    });
});

// Slider thumb: 4 frames of 32 x 36, a pill centred on the track's line (y 18) that
// carries the value in dark digits.
const Register kThumb("img_thumb.png", [](const std::string& path) {
    return WriteStrip(path, 32, 36, 4, [](cairo_t* cr, int f) {
        const Rgba fills[4] = {kAccent, kCheckedHover, kAccentDeep, kDisabledFill};
        // A soft shadow under the pill.
        RoundedRect(cr, 2, 9, 28, 20, 10);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_fill(cr);
        RoundedRect(cr, 2, 7.5, 28, 20, 10);
        Set(cr, fills[f]);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        Set(cr, f == 3 ? kLine : Rgba{1, 1, 1, f == 1 ? 0.8 : 0.45});
        cairo_stroke(cr);
    });
});

// Spin buttons: 4 frames of 18 x 14 with a chevron.
bool SpinStrip(const std::string& path, bool up)
{
    return WriteStrip(path, 18, 14, 4, [up](cairo_t* cr, int f) {
        const Rgba fills[4] = {kSurface, kSurfaceHi, kAccentDeep, kBase};
        RoundedRect(cr, 0.5, up ? 0.5 : 0, 17, 13.5, 3);
        Set(cr, fills[f]);
        cairo_fill_preserve(cr);
        Set(cr, f == 1 || f == 2 ? kAccent : kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Set(cr, f == 3 ? kTextDim : kText);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        const double y = up ? 8.5 : 5.5, dy = up ? -3 : 3;
        cairo_move_to(cr, 5.5, y);
        cairo_line_to(cr, 9, y + dy);
        cairo_line_to(cr, 12.5, y);
        cairo_stroke(cr);
    });
}

const Register kSpinUp("img_spin_up.png", [](const std::string& p) { return SpinStrip(p, true); });
const Register kSpinDown("img_spin_down.png", [](const std::string& p) { return SpinStrip(p, false); });

// Palette thumb: a ring that shows on any colour (white over a dark outline).
const Register kPaletteThumb("img_palette_thumb.png", [](const std::string& path) {
    return WriteStrip(path, 14, 14, 4, [](cairo_t* cr, int f) {
        cairo_arc(cr, 7, 7, 5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, f == 3 ? 0.5 : 1);
        cairo_set_line_width(cr, 1.8);
        cairo_stroke(cr);
    });
});

// Small close button of the loading window: 4 frames of 24 x 24.
const Register kSysClose("img_sys_close.png", [](const std::string& path) {
    return WriteStrip(path, 24, 24, 4, [](cairo_t* cr, int f) {
        if (f == 1 || f == 2) {
            cairo_arc(cr, 12, 12, 11, 0, 2 * M_PI);
            Set(cr, kDanger, f == 1 ? 0.9 : 0.6);
            cairo_fill(cr);
        }
        Set(cr, f == 3 ? kTextDim : kText);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 8, 8);
        cairo_line_to(cr, 16, 16);
        cairo_move_to(cr, 16, 8);
        cairo_line_to(cr, 8, 16);
        cairo_stroke(cr);
    });
});

// Hint bubble: a nine-grid body (border 8) and one arrow per side, edged in the accent.
const Register kBubble("img_airbladder_bk.png", [](const std::string& path) {
    return WritePng(path, 24, 24, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, 23, 23, 6);
        Set(cr, {0.102, 0.133, 0.188});
        cairo_fill_preserve(cr);
        Set(cr, kAccent, 0.9);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});

// The arrow's tip is at the picture's outer edge; its base overlaps the body's edge.
void Arrow(cairo_t* cr, double x0, double y0, double x1, double y1, double tx, double ty)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, tx, ty);
    cairo_line_to(cr, x1, y1);
    Set(cr, {0.102, 0.133, 0.188});
    cairo_fill_preserve(cr);
    Set(cr, kAccent, 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

const Register kBubbleLeft("img_airbladder_left.png", [](const std::string& path) {
    return WritePng(path, 8, 14, [](cairo_t* cr) { Arrow(cr, 8, 0.5, 8, 13.5, 0.5, 7); });
});
const Register kBubbleRight("img_airbladder_right.png", [](const std::string& path) {
    return WritePng(path, 8, 14, [](cairo_t* cr) { Arrow(cr, 0, 0.5, 0, 13.5, 7.5, 7); });
});
const Register kBubbleTop("img_airbladder_top.png", [](const std::string& path) {
    return WritePng(path, 14, 8, [](cairo_t* cr) { Arrow(cr, 0.5, 8, 13.5, 8, 7, 0.5); });
});

// Background of the key tips: a raised panel with an accent line along the top.
const Register kTip("img_tip_bk.png", [](const std::string& path) {
    constexpr int w = 160, h = 72;
    return WritePng(path, w, h, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 6);
        VerticalGradient(cr, 0, h, kSurfaceHi, kSurface);
        cairo_fill_preserve(cr);
        Set(cr, kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Set(cr, kAccent);
        cairo_rectangle(cr, 8, 1, w - 16, 2);
        cairo_fill(cr);
    });
});

// Progress bar: background and foreground nine-grids.
const Register kProgressBack("img_progress_bk.png", [](const std::string& path) {
    return WritePng(path, 24, 12, [](cairo_t* cr) {
        RoundedRect(cr, 0.5, 0.5, 23, 11, 5.5);
        Set(cr, kBase);
        cairo_fill_preserve(cr);
        Set(cr, kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});
const Register kProgressFore("img_progress_fg.png", [](const std::string& path) {
    return WritePng(path, 24, 12, [](cairo_t* cr) {
        RoundedRect(cr, 0, 0, 24, 12, 6);
        VerticalGradient(cr, 0, 12, kCheckedHover, kAccentDeep);
        cairo_fill(cr);
    });
});

// Level cells: off, on, off disabled, on disabled.
const Register kLevel("img_level.png", [](const std::string& path) {
    return WriteStrip(path, 16, 16, 4, [](cairo_t* cr, int f) {
        const Rgba fills[4] = {kSurface, kAccent, kBase, kDisabledFill};
        RoundedRect(cr, 0.5, 0.5, 15, 15, 3);
        Set(cr, fills[f]);
        cairo_fill_preserve(cr);
        Set(cr, f == 1 ? kAccent : kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});

// Switch: off and on strips of 4 frames, 44 x 24.
bool SwitchStrip(const std::string& path, bool on)
{
    return WriteStrip(path, 44, 24, 4, [on](cairo_t* cr, int f) {
        Rgba track = on ? kAccent : kLine;
        if (f == 1)
            track = on ? kCheckedHover : Rgba{0.28, 0.33, 0.40};
        if (f == 2)
            track = on ? kAccentDeep : kSurface;
        if (f == 3)
            track = kDisabledFill;
        RoundedRect(cr, 1, 2, 42, 20, 10);
        Set(cr, track);
        cairo_fill(cr);
        cairo_arc(cr, on ? 32 : 12, 12, 7.5, 0, 2 * M_PI);
        Set(cr, f == 3 ? kTextDim : (on ? kInk : kText));
        cairo_fill(cr);
    });
}

const Register kSwitchOff("img_switch_off.png", [](const std::string& p) { return SwitchStrip(p, false); });
const Register kSwitchOn("img_switch_on.png", [](const std::string& p) { return SwitchStrip(p, true); });

// Help mark: a ringed question mark, 4 frames of 20 x 20.
const Register kHelp("img_help.png", [](const std::string& path) {
    return WriteStrip(path, 20, 20, 4, [](cairo_t* cr, int f) {
        const Look look = CheckLook(f);
        cairo_arc(cr, 10, 10, 8.5, 0, 2 * M_PI);
        Set(cr, look.fill);
        cairo_fill_preserve(cr);
        Set(cr, look.edge);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        Set(cr, look.mark);
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_arc(cr, 10, 8, 3, M_PI, 2.2 * M_PI);
        cairo_line_to(cr, 10, 11.5);
        cairo_stroke(cr);
        cairo_arc(cr, 10, 14.5, 1.1, 0, 2 * M_PI);
        cairo_fill(cr);
    });
});

} // namespace
} // namespace Skin
