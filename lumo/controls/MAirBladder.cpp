/*
 * Draws hint bubbles, each a text box with a pointer arrow on its left, right or top edge, into an
 * off-screen canvas and shows that canvas in a floating window beside a screen point. MAirBladder
 * is reached through the dialog that owns a control, via ForControl. SetAirBladderMsg measures and
 * renders the text, places the picture so the arrow tip lands on the point, and then presents it.
 * One floating window is created on first use and reused by every later message. Hide only hides
 * that window.
 */
#include "lumo/MAirBladder.h"

#include "FaceCache.h"
#include "core/ImageCache.h"
#include "lumo/MControl.h"
#include "lumo/MDialog.h"
#include "lumo/MRender.h"
#include "lumo/Theme.h"
#include "lumo/Manager.h"
#include "lumo/PlatformWindow.h"

#include <algorithm>

namespace Lumo {
namespace {
constexpr int kFontPx = 13;

FontSpec BubbleFont() { return FontSpec{Manager::GetFontName(), kFontPx, 0}; }
} // namespace

MAirBladder::MAirBladder(MWindow& owner) : m_owner(owner) {}

MAirBladder::~MAirBladder() = default;

MAirBladder* MAirBladder::ForControl(const MControl* control)
{
    // Each step may yield null (no control, no manager, or a window that is not an MDialog), and
    // any null gives a null bubble.
    PaintManager* manager = control ? control->GetManager() : nullptr;
    auto* dialog = manager ? dynamic_cast<MDialog*>(manager->GetMDialog()) : nullptr;
    return dialog ? &dialog->GetAirBladder() : nullptr;
}

void MAirBladder::LoadImages()
{
    if (m_imagesLoaded)
        return;
    // The flag is set before loading, so missing skin files are tried only once. Without them,
    // Render falls back to the theme drawing.
    m_imagesLoaded = true;
    m_back = MRender::LoadImageFromFile(ResolveSkinPath(L"img_airbladder_bk.png"));
    // The arrows are indexed by the bubble type in Render, so this left, right, top order must
    // follow the order of AIRBLADDER_TYPE.
    const wchar_t* arrows[3] = {L"img_airbladder_left.png", L"img_airbladder_right.png", L"img_airbladder_top.png"};
    for (int i = 0; i < 3; ++i)
        m_arrows[i] = MRender::LoadImageFromFile(ResolveSkinPath(arrows[i]));
}

std::unique_ptr<Canvas> MAirBladder::Render(const std::wstring& text, AIRBLADDER_TYPE type)
{
    LoadImages();
    const FontSpec font = BubbleFont();
    const Size textSize = MRender::MeasureString(text, font, kMaxTextWidth);
    // Text wider than kMaxTextWidth is capped there, and a line shorter than the font still gets a
    // full kFontPx of height.
    const int boxW = std::min(textSize.cx, kMaxTextWidth) + 2 * kPadX;
    const int boxH = std::max(textSize.cy, kFontPx) + 2 * kPadY;
    const bool top = type == AIRBLADDER_TOP;
    // Side arrows widen the picture and a top arrow heightens it. The box is then moved so that
    // the arrow's strip lies on the facing side (left or top); a right arrow needs no move.
    const int width = boxW + (top ? 0 : kArrow);
    const int height = boxH + (top ? kArrow : 0);
    auto canvas = Canvas::Create(width, height);
    if (!canvas)
        return nullptr;
    Rect box(0, 0, boxW, boxH);
    if (type == AIRBLADDER_LEFT)
        box.OffsetRect(kArrow, 0);
    else if (top)
        box.OffsetRect(0, kArrow);
    if (m_back)
        MRender::DrawImageFrame(*canvas, m_back->Frame(), box, 0, 0, m_back->Width(), m_back->Height(), kBorder);
    else
        // Without the skin's pictures: the theme's raised surface edged in its accent.
        MRender::DrawRoundRectangle(*canvas, box, 6, CurrentTheme().surfaceHover, CurrentTheme().accent, 1);
    // The arrow: its tip at the edge of the picture that faces the point.
    const Image* arrow = m_arrows[type].get();
    if (arrow) {
        const int aw = arrow->Width(), ah = arrow->Height();
        Point at;
        if (type == AIRBLADDER_LEFT)
            at = Point(box.left - aw + 1, box.top + (boxH - ah) / 2);
        else if (type == AIRBLADDER_RIGHT)
            at = Point(box.right - 1, box.top + (boxH - ah) / 2);
        else
            at = Point(std::min(kPadX, boxW - aw), box.top - ah + 1);
        canvas->DrawScaled(arrow->Frame(), Rect(0, 0, aw, ah), Rect(at.x, at.y, at.x + aw, at.y + ah));
    }
    Rect textRect = box;
    textRect.DeflateRect(kPadX, kPadY);
    MRender::DrawString(*canvas, text, textRect, font, CurrentTheme().text, DT_LEFT, DT_TOP, true);
    return canvas;
}

Rect MAirBladder::Place(Size bubble, Point point, AIRBLADDER_TYPE type)
{
    int x = point.x, y = point.y;
    switch (type) {
    // A left arrow puts the bubble to the right of the point, vertically centred on it. A right
    // arrow puts the bubble wholly to the left. A top arrow puts the bubble below the point,
    // shifted so the arrow's middle, about kPadX + kArrow/2 in, sits under it.
    case AIRBLADDER_LEFT: y -= bubble.cy / 2; break;
    case AIRBLADDER_RIGHT:
        x -= bubble.cx;
        y -= bubble.cy / 2;
        break;
    case AIRBLADDER_TOP: x -= kPadX + kArrow / 2; break;
    }
    return Rect(x, y, x + bubble.cx, y + bubble.cy);
}

void MAirBladder::SetAirBladderMsg(const wchar_t* text, Point screenPoint, AIRBLADDER_TYPE type)
{
    // Null or empty text works as a request to hide.
    if (!text || !*text) {
        Hide();
        return;
    }
    m_text = text;
    m_type = type;
    m_picture = Render(m_text, type);
    // A failed render leaves any bubble already on screen as it was.
    if (!m_picture)
        return;
    m_screen = Place(Size{m_picture->Width(), m_picture->Height()}, screenPoint, type);
    if (!m_window) {
        m_window = GetPlatformBackend().CreateWindow(
            PlatformWindowParams::Floating(m_screen, m_owner.GetSafeHwnd(), true), HWND{});
        if (!m_window)
            return;
    }
    m_window->SetBounds(m_screen);
    m_window->Show(SW_SHOWNOACTIVATE);
    // Per-pixel alpha is used only where the platform window reports it, so the arrow's
    // transparent corners show through.
    m_window->Present(*m_picture, m_picture->Bounds(), m_window->SupportsPerPixelAlpha());
    m_shown = true;
}

void MAirBladder::Hide()
{
    if (m_shown && m_window)
        m_window->Show(SW_HIDE);
    m_shown = false;
    m_text.clear();
}

} // namespace Lumo
