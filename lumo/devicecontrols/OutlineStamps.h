#pragma once
#include "lumo/Canvas.h"
#include "lumo/Types.h"

#include <memory>
#include <vector>

namespace Lumo {

// Rounded outlines stroked once per size into a stamp and then painted in any colour through
// it: the keyboard picture outlines a hundred keys of a handful of sizes on every frame of an
// animation, and stroking each one anew costs several times more. The result is the outline
// MRender::DrawRoundRectangle draws with no fill, to one step of anti-aliasing rounding.
class OutlineStamps {
public:
    OutlineStamps(int radius, int width) : m_radius(radius), m_width(width) {}

    void Draw(Canvas& dc, const Rect& rect, ARGB colour);
    // How far an outline of `width` reaches beyond its rectangle (anti-aliasing included).
    static constexpr int ReachOf(int width) { return width / 2 + 1; }
    int Reach() const { return ReachOf(m_width); }

private:
    struct Stamp {
        int width = 0;
        int height = 0;
        std::unique_ptr<Canvas> mask; // white outline: its alpha is the coverage
    };
    const Canvas* StampFor(int width, int height);

    int m_radius;
    int m_width;
    std::vector<Stamp> m_stamps;
};

} // namespace Lumo
