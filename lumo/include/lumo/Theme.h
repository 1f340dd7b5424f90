#pragma once
#include "lumo/Types.h"

// The library's colours in one place: a dark theme with a single accent. Controls take their
// default colours from here, and the skin generator draws the skin pictures from the same
// palette, so pictures and drawn faces match. Header only, so tools read it without linking.
namespace Lumo {

struct Theme {
    // Palette of the skin pictures (ARGB).
    ARGB base = 0xFF090D13;         // window body, the same colour as windowBody
    ARGB surface = 0xFF111720;      // raised panels
    ARGB surfaceHover = 0xFF1A222E; // hovered surfaces
    ARGB line = 0xFF2E3847;         // frames and separators
    ARGB text = 0xFFE6EDF5;
    ARGB textDim = 0xFF788594;
    ARGB accent = 0xFF29B6D9; // the one accent colour
    ARGB accentDeep = 0xFF15728D;
    ARGB danger = 0xFFE0444A;

    // Drawn faces (ARGB unless marked COLORREF).
    ARGB selection = 0xFF285055;     // highlight of lists, palettes and menus
    ARGB loneMenuHover = 0xFFC95100; // hover fill of a menu item outside a menu window
    ARGB controlText = 0xFFFFFFFF;
    ARGB disabledText = 0xFF808080;
    ARGB darkText = 0xFF050505;    // text on light faces (sliders, area frames)
    ARGB textShadow = 0xFF505050;  // offset copy under shadowed text
    COLORREF windowBody = 0x130D09;   // body of a window without a background picture
    COLORREF windowBorder = 0x555028; // its one-pixel border
    COLORREF editorBack = 0x351806;   // background of in-place editors

    // Tooltip window.
    ARGB tooltipBack = 0xFFFFFFFF;
    ARGB tooltipBorder = 0xFF767676;
    ARGB tooltipText = 0xFF1E1E1E;

    // Message and progress box over a window (COLORREF: drawn at the box's fading alpha).
    COLORREF messageFrame = 0xE6E6E6;
    COLORREF messageBody = 0xFEFEFE;
    COLORREF messageText = 0x050505;
    ARGB progressTrack = 0xC8C8C8C8;
    ARGB progressBar = 0xFEFFE100;

    ARGB caret = 0xFEFFFFFF; // when the font gives no text colour
};

inline constexpr Theme kDarkTheme{};

// The theme the library draws with.
constexpr const Theme& CurrentTheme() { return kDarkTheme; }

} // namespace Lumo
