/*
 * Draws a static text label that can wrap or stay on one line, with an optional icon on the left,
 * a one-pixel drop shadow, a background fill behind the text and one highlighted "mark" substring.
 * The Enable* setters and SetMarkText only store flags and call Changed(). The drawing happens
 * later: DrawControl draws the icon, shrinks the text area, and hands it to PaintText. In
 * single-line mode PaintText uses MarkRange to split the title into pieces and colours each piece
 * on its own.
 */
#include "lumo/MText.h"

#include "FaceCache.h"
#include "Registration.h"
#include "lumo/MRender.h"

#include <algorithm>

namespace Lumo {

MText::MText(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 0)
{
}

// Every Enable* setter stores its flag as exactly 0 or 1, so any non-zero argument turns the
// feature on, then calls Changed() so the next paint uses it.
void MText::EnableMultiLine(int enable)
{
    m_multiLine = enable ? 1 : 0;
    Changed();
}

void MText::EnableShadow(int enable)
{
    m_shadow = enable ? 1 : 0;
    Changed();
}

void MText::EnableVCenter(int enable)
{
    m_vCenter = enable ? 1 : 0;
    Changed();
}

// The colour is stored even when the background is being turned off, so a later call with a
// non-zero flag and the same colour brings back that fill.
void MText::EnableTextBack(int enable, ARGB color)
{
    m_textBack = enable ? 1 : 0;
    m_backColor = color;
    Changed();
}

// These short forms fill in the missing arguments: the current mark colour, and a search start of
// 0.
void MText::SetMarkText(const wchar_t* text) { SetMarkText(text, m_markColor, 0); }
void MText::SetMarkText(const wchar_t* text, ARGB color) { SetMarkText(text, color, 0); }
void MText::SetMarkText(const wchar_t* text, int start) { SetMarkText(text, m_markColor, start); }

void MText::SetMarkText(const wchar_t* text, ARGB color, int start)
{
    // A null text becomes an empty mark, which turns highlighting off. A negative start is clamped
    // to 0.
    m_mark = text ? text : L"";
    m_markColor = color;
    m_markStart = std::max(start, 0);
    Changed();
}

void MText::SetTitleMarkText(const wchar_t* title, const wchar_t* mark, ARGB color)
{
    SetControlTitle(title);
    // The title is set first, then the GDI font is cleared, and the mark always starts its search
    // from 0 in the new title.
    ClearGDIFont();
    SetMarkText(mark, color, 0);
}

// Gives the half-open range of the first match of the mark at or after m_markStart. It gives npos
// for both ends when the mark is empty, the start is past the title, or there is no match. For
// example, title "Save file" with mark "file" gives {5, 9}.
std::pair<std::size_t, std::size_t> MText::MarkRange() const
{
    if (m_mark.empty() || std::size_t(m_markStart) >= m_title.size())
        return {std::wstring::npos, std::wstring::npos};
    const std::size_t at = m_title.find(m_mark, std::size_t(m_markStart));
    if (at == std::wstring::npos)
        return {at, at};
    return {at, at + m_mark.size()};
}

// Measures the height of the text column. When there is an icon, the column loses the icon's frame
// width plus kIconGap. Multi-line text is measured wrapped at that width, with a floor of 1.
// Single-line text is measured with -1 passed instead of a width.
int MText::GetVirtualHeight()
{
    int width = m_rect.Width();
    if (m_image)
        width -= m_image->frameWidth + kIconGap;
    return MRender::MeasureString(m_title, GetFontSpec(), m_multiLine ? std::max(width, 1) : -1).cy;
}

void MText::PaintText(Canvas& cache, Rect textRect)
{
    const FontSpec font = GetFontSpec();
    // Multi-line text is drawn as one wrapped string. m_vCenter picks vertical centring or top,
    // and the mark is not used in this mode.
    if (m_multiLine) {
        const UINT v = m_vCenter ? DT_VCENTER : DT_TOP;
        const Size size = MRender::MeasureString(m_title, font, std::max(textRect.Width(), 1));
        if (m_textBack) {
            // The background covers only the measured text block, capped to the rectangle's width
            // and placed with the same alignment as the text.
            const Point at = MRender::GetOriginPoint(textRect, std::min(size.cx, textRect.Width()), size.cy, m_hAlign, v);
            MRender::DrawColor(cache, Rect(at.x, at.y, at.x + std::min(size.cx, textRect.Width()), at.y + size.cy),
                               m_backColor);
        }
        // The shadow copy is drawn first and one pixel down and right, so the real text covers it.
        if (m_shadow) {
            Rect s = textRect;
            s.OffsetRect(1, 1);
            MRender::DrawString(cache, m_title, s, font, kShadowColor, m_hAlign, v, true);
        }
        MRender::DrawString(cache, m_title, textRect, font, m_textColor, m_hAlign, v, true);
        return;
    }
    // One line: the parts before, in and after the mark side by side.
    const auto [markBegin, markEnd] = MarkRange();
    struct Part {
        std::wstring text;
        ARGB color;
    };
    std::vector<Part> parts;
    // With no match the whole title is one part. Otherwise there are three parts, for example
    // "Save ", "file" in the mark colour, and an empty tail that the loop skips.
    if (markBegin == std::wstring::npos) {
        parts.push_back({m_title, m_textColor});
    } else {
        parts.push_back({m_title.substr(0, markBegin), m_textColor});
        parts.push_back({m_title.substr(markBegin, markEnd - markBegin), m_markColor});
        parts.push_back({m_title.substr(markEnd), m_textColor});
    }
    // The whole title is measured and aligned once. The parts are then laid left to right from
    // that origin, so the line sits where an unsplit title would.
    const Size whole = MRender::MeasureString(m_title, font);
    const Point origin = MRender::GetOriginPoint(textRect, whole.cx, whole.cy, m_hAlign, m_vAlign);
    if (m_textBack)
        MRender::DrawColor(cache, Rect(origin.x, origin.y, origin.x + whole.cx, origin.y + whole.cy), m_backColor);
    int x = origin.x;
    for (const Part& part : parts) {
        if (part.text.empty())
            continue;
        const int w = MRender::MeasureString(part.text, font).cx;
        const Rect r(x, origin.y, std::max(x + w + 2, textRect.right), origin.y + whole.cy);
        if (m_shadow) {
            Rect s = r;
            s.OffsetRect(1, 1);
            MRender::DrawString(cache, part.text, s, font, kShadowColor, DT_LEFT, DT_TOP);
        }
        MRender::DrawString(cache, part.text, r, font, part.color, DT_LEFT, DT_TOP);
        // The next part starts where this part's measured width ends.
        x += w;
    }
}

void MText::DrawControl(Canvas& dc, Rect)
{
    // A single cell is drawn into the control-sized cache. The icon's first frame is centred
    // vertically at the cell's left edge.
    Face::DrawCells(*this, dc, 1, 0, [&](Canvas& cache, int, const Rect& cell) {
        Rect textRect = cell;
        if (m_image) {
            const int y = cell.top + (cell.Height() - m_image->height) / 2;
            Face::DrawFrameAt(cache, m_image, 0, Point(cell.left, y));
            textRect.left += m_image->frameWidth + kIconGap;
        }
        // The cache is exactly the control, so nothing spills outside it.
        PaintText(cache, textRect);
    });
}

namespace {
// Registers "MText" with the control factory. The trailing int argument of the factory is ignored.
const ControlRegistration kText{{L"MText",
                                 [](MObject* p, UINT id, Rect r, const wchar_t* t, int v, int) -> std::unique_ptr<MControl> {
                                     return std::make_unique<MText>(p, id, r, t, v);
                                 },
                                 true, true, true, EnabledArg::NotTaken}};
} // namespace

} // namespace Lumo
