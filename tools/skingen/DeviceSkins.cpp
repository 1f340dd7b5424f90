// Skins of the device controls: device list rows, function picker key caps, the download
// bar.
#include "Theme.h"

namespace Skin {
namespace {

// Device list rows: frame 0 a listed model (quiet), frame 1 the connected one (accent edge).
const Register kDeviceState("img_device_state.png", [](const std::string& path) {
    return WriteStrip(path, 60, 38, 2, [](cairo_t* cr, int frame) {
        RoundedRect(cr, 0.5, 0.5, 59, 37, 8);
        Set(cr, frame ? kSurfaceHi : kSurface);
        cairo_fill_preserve(cr);
        Set(cr, frame ? kAccent : kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (frame) {
            RoundedRect(cr, 4, 9, 3, 20, 1.5);
            Set(cr, kAccent);
            cairo_fill(cr);
        }
    });
});

// Key caps of the function picker: normal, hover, chosen, disabled.
const Register kCustomKey("img_customkey.png", [](const std::string& path) {
    return WriteStrip(path, 36, 28, 4, [](cairo_t* cr, int state) {
        const Rgba fills[4] = {kSurface, kSurfaceHi, kAccentDeep, kBase};
        RoundedRect(cr, 0.5, 0.5, 35, 27, 4);
        VerticalGradient(cr, 0, 28, fills[state], {fills[state].r * 0.75, fills[state].g * 0.75, fills[state].b * 0.75});
        cairo_fill_preserve(cr);
        Set(cr, state == 2 ? kAccent : kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});

// The download bar: frame 0 the track, frame 1 the filled part.
const Register kDownload("img_download.png", [](const std::string& path) {
    return WriteStrip(path, 30, 30, 2, [](cairo_t* cr, int frame) {
        RoundedRect(cr, 0.5, 0.5, 29, 29, 6);
        Set(cr, frame ? kAccentDeep : kSurface);
        cairo_fill_preserve(cr);
        Set(cr, frame ? kAccent : kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
});

} // namespace
} // namespace Skin
