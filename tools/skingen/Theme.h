#pragma once
#include "lumo/Theme.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

// The skin pictures draw with the library's own theme (lumo/Theme.h), so pictures and
// faces the controls draw themselves share one palette.
namespace Skin {

struct Rgba {
    double r, g, b, a = 1.0;
};

constexpr Rgba FromArgb(Lumo::ARGB c)
{
    return {Lumo::RedOf(c) / 255.0, Lumo::GreenOf(c) / 255.0, Lumo::BlueOf(c) / 255.0, Lumo::AlphaOf(c) / 255.0};
}

constexpr Rgba kBase = FromArgb(Lumo::kDarkTheme.base);
constexpr Rgba kSurface = FromArgb(Lumo::kDarkTheme.surface);
constexpr Rgba kSurfaceHi = FromArgb(Lumo::kDarkTheme.surfaceHover);
constexpr Rgba kLine = FromArgb(Lumo::kDarkTheme.line);
constexpr Rgba kText = FromArgb(Lumo::kDarkTheme.text);
constexpr Rgba kTextDim = FromArgb(Lumo::kDarkTheme.textDim);
constexpr Rgba kAccent = FromArgb(Lumo::kDarkTheme.accent);
constexpr Rgba kAccentDeep = FromArgb(Lumo::kDarkTheme.accentDeep);
constexpr Rgba kDanger = FromArgb(Lumo::kDarkTheme.danger);

void Set(cairo_t* cr, const Rgba& c, double alphaScale = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A vertical gradient between two colours over (y0, y1).
void VerticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);

// One generated file: name relative to the skin folder and the routine that writes it.
struct Image {
    std::string name;
    std::function<bool(const std::string& path)> write;
};

// Writes a w x h PNG drawn by draw; false on failure.
bool WritePng(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& draw);
// A strip of frames side by side, each fw x fh, frame i drawn by draw(cr, i) at the origin.
bool WriteStrip(const std::string& path, int fw, int fh, int frames, const std::function<void(cairo_t*, int)>& draw);

// Every family adds its images here.
std::vector<Image>& Registry();
struct Register {
    Register(std::string name, std::function<bool(const std::string&)> write)
    {
        Registry().push_back({std::move(name), std::move(write)});
    }
};

} // namespace Skin
