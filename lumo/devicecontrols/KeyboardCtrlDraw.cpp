// The keyboard picture's face: key boxes in the overview, else the picture with outlines.
#include "lumo/KeyboardCtrl.h"

#include "SingleFace.h"
#include "lumo/MRender.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace Lumo {
namespace {

constexpr ARGB kKeyBox = 0xFF007ACC;
constexpr ARGB kKeyTextShadow = 0xFF505050;
constexpr ARGB kKeyText = 0xFFFFFFFF;
constexpr ARGB kChosen = 0xFFFF7D00;
constexpr ARGB kFrameLine = 0xFF4CFF29;
constexpr int kOverviewFontPx = 10;
constexpr int kIconBand = 20; // a key with an icon keeps its text above the icon's band

void DrawIcon(Canvas& dc, const Image& icon, int x, int y)
{
    dc.DrawScaled(icon.Frame(), Rect(0, 0, icon.Width(), icon.Height()), Rect(x, y, x + icon.Width(), y + icon.Height()));
}

} // namespace

void KeyboardCtrl::PaintOverview(Canvas& cache)
{
    const FontSpec font{m_fontName, std::max(1, int(std::lround(kOverviewFontPx * m_scale))), m_fontStyle};
    for (const auto& k : m_keys) {
        Rect box = KeyWindowRect(*k);
        box.OffsetRect(-m_rect.left, -m_rect.top);
        box.DeflateRect(1, 1);
        MRender::DrawColor(cache, box, kKeyBox);
        Rect text = box;
        if (k->icon && !k->label.empty()) {
            text.bottom = box.bottom - kIconBand;
            DrawIcon(cache, *k->icon, box.left + (box.Width() - k->iconWidth) / 2, box.bottom - kIconBand);
        } else if (k->icon) {
            DrawIcon(cache, *k->icon, box.left + (box.Width() - k->iconWidth) / 2,
                     box.top + (box.Height() - k->iconHeight) / 2);
        }
        if (k->label.empty())
            continue;
        Rect shadow = text;
        shadow.OffsetRect(1, 1);
        MRender::DrawString(cache, k->label, shadow, font, kKeyTextShadow, DT_CENTER, DT_VCENTER);
        MRender::DrawString(cache, k->label, text, font, kKeyText, DT_CENTER, DT_VCENTER);
    }
}

void KeyboardCtrl::PaintOutlines(Canvas& cache)
{
    if (m_picture) {
        const int w = m_pictureWidth > 0 ? m_pictureWidth : m_picture->Width();
        const int h = m_pictureHeight > 0 ? m_pictureHeight : m_picture->Height();
        cache.DrawScaled(m_picture->Frame(), Rect(0, 0, m_picture->Width(), m_picture->Height()),
                         Rect(m_offset.x, m_offset.y, m_offset.x + int(w * m_scale), m_offset.y + int(h * m_scale)));
    }
    for (const auto& k : m_keys) {
        ARGB outline = 0;
        switch (m_mode) {
        case kChoose:
            if (k->checked || k->index == m_hovered || k->index == m_selected)
                outline = kChosen;
            break;
        case kPreview: outline = GetPreviewOutline(k->index); break;
        default: outline = ArgbFromColorRef(k->color); break;
        }
        if (!AlphaOf(outline))
            continue;
        Rect r = k->rect;
        r.OffsetRect(m_offset.x, m_offset.y);
        MRender::DrawRoundRectangle(cache, r, kOutlineRadius, 0, outline, kOutlineWidth);
    }
    if (m_mode == kChoose && m_dragging && !m_frameRect.IsRectEmpty()) {
        cairo_t* cr = cache.Cairo();
        cairo_save(cr);
        const double dash[] = {2.0, 2.0};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 2);
        cairo_set_source_rgba(cr, RedOf(kFrameLine) / 255.0, GreenOf(kFrameLine) / 255.0, BlueOf(kFrameLine) / 255.0, 1);
        cairo_rectangle(cr, m_frameRect.left - m_rect.left + 1, m_frameRect.top - m_rect.top + 1,
                        m_frameRect.Width() - 2, m_frameRect.Height() - 2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void KeyboardCtrl::PaintFace(Canvas& cache)
{
    std::lock_guard lock(m_lock);
    if (m_mode == kOverview)
        PaintOverview(cache);
    else
        PaintOutlines(cache);
}

void KeyboardCtrl::DrawControl(Canvas& dc, Rect)
{
    DrawSingleFace(*this, dc, [&](Canvas& cache) {
        // A short breath before a rebuild lets a burst of changes from the tick settle.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PaintFace(cache);
    });
}

} // namespace Lumo
