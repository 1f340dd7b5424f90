// The icons of the program's icon/ folder: the function icons of the key function picker
// (20 x 20), the list bullets, the battery gauge, the connection modes, the tab items
// (80 x 80, 3 frames) and the page icons (32 x 32). All drawn here as plain vector glyphs.
#include "Theme.h"

#include <cmath>

namespace Skin {
namespace {

using Glyph = std::function<void(cairo_t*)>;

// Only adds a segment to the path; callers stroke, so several Line calls share one stroke.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// Closed so that a fill gives a solid triangle; callers fill it.
void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
}

// A glyph drawn in a 20 x 20 box with a 1.6-pixel round pen in the given colour.
bool WriteGlyph(const std::string& path, int size, const Rgba& colour, const Glyph& glyph)
{
    // Glyphs are drawn in 20-unit coordinates and scaled to the file's size: 1.2 at 24 and 1.6 at
    // 32, which also widens the 1.6 pen to 1.92 and 2.56 pixels.
    return WritePng(path, size, size, [&](cairo_t* cr) {
        cairo_scale(cr, size / 20.0, size / 20.0);
        // Colour and pen are set here, so a glyph sets neither and only builds and strokes or
        // fills its own paths.
        Set(cr, colour);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        glyph(cr);
    });
}

// ---- the 20 x 20 glyphs ----

void Speaker(cairo_t* cr)
{
    // Filled speaker body, shared by the three volume icons; its right edge at x 10 is where their
    // sound arcs start.
    cairo_move_to(cr, 2.5, 7.5);
    cairo_line_to(cr, 6, 7.5);
    cairo_line_to(cr, 10, 4);
    cairo_line_to(cr, 10, 16);
    cairo_line_to(cr, 6, 12.5);
    cairo_line_to(cr, 2.5, 12.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Roof and walls as two open strokes with no floor, shared by icon_home and the home tab.
void House(cairo_t* cr)
{
    cairo_move_to(cr, 2.5, 10);
    cairo_line_to(cr, 10, 3);
    cairo_line_to(cr, 17.5, 10);
    cairo_stroke(cr);
    cairo_move_to(cr, 5, 8.5);
    cairo_line_to(cr, 5, 17);
    cairo_line_to(cr, 15, 17);
    cairo_line_to(cr, 15, 8.5);
    cairo_stroke(cr);
}

// Each entry is written as icon/<name>, 20 pixels, in kText.
const std::pair<const char*, Glyph> kFunctionIcons[] = {
    {"icon_pc.png",
     [](cairo_t* cr) {
         RoundedRect(cr, 2.5, 3, 15, 10.5, 1.5);
         cairo_stroke(cr);
         Line(cr, 10, 13.5, 10, 16.5);
         Line(cr, 6, 17, 14, 17);
         cairo_stroke(cr);
     }},
    {"icon_cal.png",
     [](cairo_t* cr) {
         RoundedRect(cr, 4, 2, 12, 16, 2);
         cairo_stroke(cr);
         cairo_rectangle(cr, 6.5, 4.5, 7, 3);
         cairo_fill(cr);
         // A 3 x 3 grid of cells 2.8 apart across and 2.6 down: the last column ends at 13.5 like
         // the header bar, the last row at 16.1 inside the frame's 18.
         for (int r = 0; r < 3; ++r)
             for (int c = 0; c < 3; ++c) {
                 cairo_rectangle(cr, 6.3 + c * 2.8, 9.5 + r * 2.6, 1.6, 1.4);
                 cairo_fill(cr);
             }
     }},
    {"icon_email.png",
     [](cairo_t* cr) {
         RoundedRect(cr, 2.5, 4.5, 15, 11, 1.5);
         cairo_stroke(cr);
         cairo_move_to(cr, 3, 5.5);
         cairo_line_to(cr, 10, 11);
         cairo_line_to(cr, 17, 5.5);
         cairo_stroke(cr);
     }},
    {"icon_multimedia.png",
     [](cairo_t* cr) {
         cairo_arc(cr, 6, 15, 2.5, 0, 2 * M_PI);
         cairo_fill(cr);
         cairo_arc(cr, 15, 13, 2.5, 0, 2 * M_PI);
         cairo_fill(cr);
         cairo_move_to(cr, 8.2, 15);
         cairo_line_to(cr, 8.2, 4.5);
         cairo_line_to(cr, 17.2, 2.5);
         cairo_line_to(cr, 17.2, 13);
         cairo_stroke(cr);
     }},
    {"icon_playpause.png",
     [](cairo_t* cr) {
         Triangle(cr, 3, 4, 3, 16, 10, 10);
         cairo_fill(cr);
         cairo_rectangle(cr, 12, 4.5, 2, 11);
         cairo_rectangle(cr, 15.5, 4.5, 2, 11);
         cairo_fill(cr);
     }},
    {"icon_stop.png",
     [](cairo_t* cr) {
         RoundedRect(cr, 5, 5, 10, 10, 1.5);
         cairo_fill(cr);
     }},
    {"icon_pre.png",
     [](cairo_t* cr) {
         cairo_rectangle(cr, 3.5, 5, 2, 10);
         cairo_fill(cr);
         Triangle(cr, 16, 5, 16, 15, 6.5, 10);
         cairo_fill(cr);
     }},
    {"icon_next.png",
     [](cairo_t* cr) {
         Triangle(cr, 4, 5, 4, 15, 13.5, 10);
         cairo_fill(cr);
         cairo_rectangle(cr, 14.5, 5, 2, 10);
         cairo_fill(cr);
     }},
    {"icon_vol_down.png",
     [](cairo_t* cr) {
         Speaker(cr);
         // The fill left no current point, so the arc starts its own subpath instead of joining
         // the body with a line; it spans -45 to 45 degrees at radius 4, reaching x 14.
         cairo_arc(cr, 10, 10, 4, -M_PI / 4, M_PI / 4);
         cairo_stroke(cr);
     }},
    {"icon_vol_up.png",
     [](cairo_t* cr) {
         Speaker(cr);
         cairo_arc(cr, 10, 10, 4, -M_PI / 4, M_PI / 4);
         cairo_stroke(cr);
         // The stroke above cleared the path, so this outer arc at radius 7.5 is drawn unconnected
         // to the inner one.
         cairo_arc(cr, 10, 10, 7.5, -M_PI / 4, M_PI / 4);
         cairo_stroke(cr);
     }},
    {"icon_vol_mute.png",
     [](cairo_t* cr) {
         Speaker(cr);
         Line(cr, 12.5, 7.5, 17.5, 12.5);
         Line(cr, 17.5, 7.5, 12.5, 12.5);
         cairo_stroke(cr);
     }},
    {"icon_home.png",
     [](cairo_t* cr) {
         House(cr);
         cairo_rectangle(cr, 8.5, 12, 3, 5);
         cairo_fill(cr);
     }},
    {"icon_web_refresh.png",
     [](cairo_t* cr) {
         // The ring leaves a 0.2 pi gap at the upper right; the arc begins near (12.7, 4.7), where
         // the triangle below forms the arrowhead.
         cairo_arc(cr, 10, 10, 6, -M_PI * 0.35, M_PI * 1.45);
         cairo_stroke(cr);
         Triangle(cr, 12.5, 2, 17.5, 5.5, 12, 8);
         cairo_fill(cr);
     }},
    {"icon_web_stop.png",
     [](cairo_t* cr) {
         cairo_arc(cr, 10, 10, 7, 0, 2 * M_PI);
         cairo_stroke(cr);
         Line(cr, 7, 7, 13, 13);
         Line(cr, 13, 7, 7, 13);
         cairo_stroke(cr);
     }},
    {"icon_web_backward.png",
     [](cairo_t* cr) {
         Line(cr, 16, 10, 4.5, 10);
         cairo_stroke(cr);
         cairo_move_to(cr, 9.5, 5);
         cairo_line_to(cr, 4.5, 10);
         cairo_line_to(cr, 9.5, 15);
         cairo_stroke(cr);
     }},
    {"icon_web_foreward.png",
     [](cairo_t* cr) {
         Line(cr, 4, 10, 15.5, 10);
         cairo_stroke(cr);
         cairo_move_to(cr, 10.5, 5);
         cairo_line_to(cr, 15.5, 10);
         cairo_line_to(cr, 10.5, 15);
         cairo_stroke(cr);
     }},
    {"icon_favorites.png",
     [](cairo_t* cr) {
         // Ten vertices 36 degrees apart, starting straight up, alternate between radius 7.8 and
         // 3.3: i 0 gives the top tip at (10, 2.8), i 1 an inner corner.
         for (int i = 0; i < 10; ++i) {
             const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 3.3 : 7.8;
             const double x = 10 + r * std::cos(a), y = 10.6 + r * std::sin(a);
             i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
         }
         cairo_close_path(cr);
         cairo_fill(cr);
     }},
    {"icon_web_search.png",
     [](cairo_t* cr) {
         cairo_arc(cr, 8.5, 8.5, 5, 0, 2 * M_PI);
         cairo_stroke(cr);
         // The handle gets a thicker pen; it starts at (12.3, 12.3), just past the lens edge at
         // about (12.0, 12.0).
         cairo_set_line_width(cr, 2.4);
         Line(cr, 12.3, 12.3, 17, 17);
         cairo_stroke(cr);
     }},
};

// Turns each kFunctionIcons entry into a Register while this file's globals are set up; the array
// is defined earlier in the file, so it is already built when this constructor reads it.
struct FunctionIconRegistry {
    FunctionIconRegistry()
    {
        // Holds the unnamed Register objects for the rest of the run, as the file's named globals
        // are held.
        static std::vector<Register> keep;
        // The glyph is copied into each writer, e.g. icon_pc.png becomes icon/icon_pc.png drawn by
        // WriteGlyph at 20 pixels.
        for (const auto& [name, glyph] : kFunctionIcons)
            keep.emplace_back(std::string("icon/") + name,
                              [g = glyph](const std::string& path) { return WriteGlyph(path, 20, kText, g); });
    }
} kFunctionIconRegistry;

// List bullets: frame 0 a ring, frame 1 (the selected row) a filled accent dot.
const Register kCircle("icon/icon_circle.png", [](const std::string& path) {
    return WriteStrip(path, 16, 16, 2, [](cairo_t* cr, int frame) {
        cairo_arc(cr, 8, 8, 5, 0, 2 * M_PI);
        // Frame 0 strokes the circle as a dim ring; frame 1 fills the same path with the accent.
        if (frame == 0) {
            Set(cr, kTextDim);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        } else {
            Set(cr, kAccent);
            cairo_fill(cr);
        }
    });
});

// ---- battery gauge: a 40 x 20 body, the level fill at the same place, a bolt ----

const Register kBatteryBack("icon/icon_battery_bkg.png", [](const std::string& path) {
    return WritePng(path, 40, 20, [](cairo_t* cr) {
        // With the 1.5 pen the outline stays inside 0 to 36.25 across, leaving room for the
        // terminal at 36.5 to 39.5.
        RoundedRect(cr, 0.75, 0.75, 35.5, 18.5, 3);
        Set(cr, kSurface);
        cairo_fill_preserve(cr);
        Set(cr, kTextDim);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        RoundedRect(cr, 36.5, 6, 3, 8, 1);
        // Filled in kTextDim, still the source from the outline's stroke.
        cairo_fill(cr);
    });
});

const Register kBatteryLevel("icon/icon_batteryvalue.png", [](const std::string& path) {
    return WritePng(path, 36, 20, [](cairo_t* cr) {
        // Fills 3 to 33 across and 3 to 17 down, inside the body's outline when drawn at the same
        // origin.
        RoundedRect(cr, 3, 3, 30, 14, 1.5);
        Set(cr, kAccentDeep);
        cairo_fill(cr);
    });
});

const Register kCharge("icon/icon_charge.png", [](const std::string& path) {
    return WritePng(path, 12, 20, [](cairo_t* cr) {
        cairo_move_to(cr, 7.5, 0.5);
        cairo_line_to(cr, 1, 11.5);
        cairo_line_to(cr, 5.5, 11.5);
        cairo_line_to(cr, 4, 19.5);
        cairo_line_to(cr, 11, 8);
        cairo_line_to(cr, 6.5, 8);
        cairo_close_path(cr);
        Set(cr, {0.99, 0.80, 0.20});
        cairo_fill(cr);
    });
});

// ---- connection modes (24 x 24): cable, receiver, Bluetooth ----

const std::pair<const char*, Glyph> kModeIcons[] = {
    {"icon/mode_usb.png",
     [](cairo_t* cr) {
         // Upward stem with a filled arrowhead, two side branches in one stroke, and a filled dot
         // at the foot.
         Line(cr, 10, 18, 10, 3.5);
         cairo_stroke(cr);
         Triangle(cr, 7.5, 4.5, 12.5, 4.5, 10, 1.5);
         cairo_fill(cr);
         cairo_move_to(cr, 10, 13);
         cairo_line_to(cr, 5, 9.5);
         cairo_line_to(cr, 5, 7.5);
         cairo_move_to(cr, 10, 11);
         cairo_line_to(cr, 15, 8);
         cairo_line_to(cr, 15, 6.5);
         cairo_stroke(cr);
         cairo_arc(cr, 10, 17.5, 1.8, 0, 2 * M_PI);
         cairo_fill(cr);
     }},
    {"icon/mode_24g.png",
     [](cairo_t* cr) {
         cairo_arc(cr, 10, 15, 1.8, 0, 2 * M_PI);
         cairo_fill(cr);
         // Two arcs of radius 5 and 9 over the dot, each from -0.8 pi to -0.2 pi (108 degrees
         // above it), stroked one at a time so they are not joined.
         for (double r : {5.0, 9.0}) {
             cairo_arc(cr, 10, 15, r, -M_PI * 0.8, -M_PI * 0.2);
             cairo_stroke(cr);
         }
     }},
    {"icon/mode_bt.png",
     [](cairo_t* cr) {
         // The rune as one open polyline: it crosses from the left, runs down to the lower point,
         // up the spine and back across.
         cairo_move_to(cr, 5.5, 6.5);
         cairo_line_to(cr, 14, 13.5);
         cairo_line_to(cr, 10, 17);
         cairo_line_to(cr, 10, 3);
         cairo_line_to(cr, 14, 6.5);
         cairo_line_to(cr, 5.5, 13.5);
         cairo_stroke(cr);
     }},
};

struct ModeIconRegistry {
    ModeIconRegistry()
    {
        // Same holding pattern as the function icons; these names already carry icon/ and are
        // written at 24 pixels.
        static std::vector<Register> keep;
        for (const auto& [name, glyph] : kModeIcons)
            keep.emplace_back(name, [g = glyph](const std::string& path) { return WriteGlyph(path, 24, kText, g); });
    }
} kModeIconRegistry;

// ---- pages: tab items (3 frames of 80 x 80: normal, hover, selected) and page icons ----

void Keyboard(cairo_t* cr)
{
    // Body, then 2 rows of 5 key cells 2.75 apart (the last ends at 16.1 inside the body's 18.5),
    // then a space bar stroke.
    RoundedRect(cr, 1.5, 5, 17, 10.5, 1.5);
    cairo_stroke(cr);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            cairo_rectangle(cr, 3.6 + c * 2.75, 7.2 + r * 2.6, 1.5, 1.3);
            cairo_fill(cr);
        }
    Line(cr, 6, 13, 14, 13);
    cairo_stroke(cr);
}

void Macro(cairo_t* cr)
{
    // A ring with a filled centre beside three lines, the last shorter.
    cairo_arc(cr, 6, 10, 3.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, 6, 10, 1.3, 0, 2 * M_PI);
    cairo_fill(cr);
    Line(cr, 11.5, 6, 18, 6);
    Line(cr, 11.5, 10, 18, 10);
    Line(cr, 11.5, 14, 16, 14);
    cairo_stroke(cr);
}

void Light(cairo_t* cr)
{
    // The arc runs from 135 to 405 degrees, leaving the bulb open at the bottom above the two base
    // lines.
    cairo_arc(cr, 10, 8.5, 4.5, M_PI * 0.75, M_PI * 2.25);
    cairo_stroke(cr);
    Line(cr, 7.5, 13.5, 12.5, 13.5);
    Line(cr, 8, 16, 12, 16);
    cairo_stroke(cr);
    // Five rays 45 degrees apart from -180 to 0 degrees cover the upper half, each from radius 6.5
    // to 8.3, all in one stroke.
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI + i * M_PI / 4;
        Line(cr, 10 + 6.5 * std::cos(a), 8.5 + 6.5 * std::sin(a), 10 + 8.3 * std::cos(a), 8.5 + 8.3 * std::sin(a));
    }
    cairo_stroke(cr);
}

void Gear(cairo_t* cr)
{
    // 16 vertices 22.5 degrees apart; even i at radius 7.8 and odd i at 5.6 give eight tooth tips.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8, r = (i / 1) % 2 ? 5.6 : 7.8;
        const double x = 10 + r * std::cos(a), y = 10 + r * std::sin(a);
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
    // The hub is a separate stroked circle, since the outline's stroke cleared the path.
    cairo_arc(cr, 10, 10, 2.4, 0, 2 * M_PI);
    cairo_stroke(cr);
}


const std::pair<const char*, Glyph> kPages[] = {
    {"home", House}, {"customkey", Keyboard}, {"macro", Macro}, {"light", Light}, {"config", Gear},
};

struct PageIconRegistry {
    PageIconRegistry()
    {
        static std::vector<Register> keep;
        for (const auto& [name, glyph] : kPages) {
            keep.emplace_back(std::string("icon/tab_") + name + ".png", [g = glyph](const std::string& path) {
                return WriteStrip(path, 80, 80, 3, [&](cairo_t* cr, int frame) {
                    // Frame 0 has no plate; frame 1 (hover) gets a kSurfaceHi plate and frame 2
                    // (selected) a kAccentDeep one.
                    if (frame > 0) {
                        RoundedRect(cr, 6, 6, 68, 68, 10);
                        Set(cr, frame == 2 ? kAccentDeep : kSurfaceHi);
                        cairo_fill(cr);
                    }
                    // The 20-unit glyph is doubled into the 40 pixels from 20 to 60, centred in
                    // the 80-pixel frame; the 1.4 pen becomes 2.8 pixels.
                    cairo_translate(cr, 20, 20);
                    cairo_scale(cr, 2, 2);
                    // Frame 0 draws in the dim text colour, hover and selected in full kText.
                    Set(cr, frame == 0 ? kTextDim : kText);
                    cairo_set_line_width(cr, 1.4);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    g(cr);
                });
            });
        }
        // Page icons reuse the tab glyphs but go through WriteGlyph at 32 pixels in kAccent; home
        // has no such icon.
        const std::pair<const char*, Glyph> pageIcons[] = {
            {"icon/icon_keyboard.png", Keyboard},
            {"icon/icon_macro.png", Macro},
            {"icon/icon_lightmode.png", Light},
            {"icon/icon_config.png", Gear},
        };
        for (const auto& [name, glyph] : pageIcons)
            keep.emplace_back(name, [g = glyph](const std::string& path) { return WriteGlyph(path, 32, kAccent, g); });
    }
} kPageIconRegistry;

} // namespace
} // namespace Skin
