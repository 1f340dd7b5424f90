/*
 * Shows a tooltip for its owner window, driven by two timers set on that owner. SetText starts the
 * show delay or, when a tip is already up, redraws it at once. OnTimer shows the tip when the
 * delay ends and hides it when the auto-pop time runs out. Mouse messages either restart the delay
 * or dismiss the tip. m_waiting and m_shown carry this state between calls. The floating platform
 * window is created on the first show and reused after that.
 */
#include "lumo/TooltipWindow.h"

#include "lumo/MRender.h"
#include "lumo/MWindow.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "lumo/PlatformWindow.h"
#include "lumo/Theme.h"

#include <algorithm>

namespace Lumo {
namespace {
constexpr int kPadX = 6;
constexpr int kPadY = 4;
constexpr int kFontPx = 12;
constexpr int kCursorHeight = 20; // the tip starts below the pointer's picture
// Theme colours are fixed at compile time, so a later theme change does not reach the tooltip.
constexpr ARGB kBackground = CurrentTheme().tooltipBack;
constexpr ARGB kBorder = CurrentTheme().tooltipBorder;
constexpr ARGB kText = CurrentTheme().tooltipText;

FontSpec TipFont() { return FontSpec{Manager::GetFontName(), kFontPx, 0}; }
} // namespace

TooltipWindow::TooltipWindow(MWindow& owner) : m_owner(owner) {}

TooltipWindow::~TooltipWindow() { StopTimers(); }

std::unique_ptr<Canvas> TooltipWindow::Render(const std::wstring& text)
{
    const FontSpec font = TipFont();
    // Wrapping at kMaxWidth - 2 * kPadX keeps the padded tip within kMaxWidth. Text 50 wide gives
    // a width of 62, and any tip is at least 13 wide.
    const Size textSize = MRender::MeasureString(text, font, kMaxWidth - 2 * kPadX);
    const int width = std::clamp(textSize.cx + 2 * kPadX, 2 * kPadX + 1, kMaxWidth);
    // Height covers at least one font height: 12 + 8 = 20 for a single line or for no text.
    const int height = std::max(textSize.cy, kFontPx) + 2 * kPadY;
    auto canvas = Canvas::Create(width, height);
    if (!canvas)
        return nullptr;
    const Rect all = canvas->Bounds();
    MRender::DrawColor(*canvas, all, kBorder);
    // Filling everything with the border colour and then the inset rectangle with the background
    // leaves a one-pixel frame.
    MRender::DrawColor(*canvas, Rect(1, 1, width - 1, height - 1), kBackground);
    MRender::DrawString(*canvas, text, Rect(kPadX, kPadY, width - kPadX, height - kPadY), font, kText, DT_LEFT,
                        DT_TOP, true);
    return canvas;
}

Rect TooltipWindow::Place(Size tip, Point cursor, const Rect& work)
{
    int x = cursor.x;
    int y = cursor.y + kCursorHeight;
    // For example, a cursor at y 500 with the work area ending at 510 and a tip 40 high gives 520
    // + 40 > 510, so y becomes 458.
    if (y + tip.cy > work.bottom)
        y = cursor.y - tip.cy - 2; // no room below: above the pointer
    // The clamps keep the tip inside the work area. If the tip is larger than the work area, its
    // left and top edges stay inside.
    x = std::max(work.left, std::min(x, work.right - tip.cx));
    y = std::max(work.top, std::min(y, work.bottom - tip.cy));
    return Rect(x, y, x + tip.cx, y + tip.cy);
}

void TooltipWindow::SetText(const std::wstring& text)
{
    if (text.empty()) {
        Hide();
        return;
    }
    m_text = text;
    // A tip already showing is redrawn with the new text at once, with no delay.
    if (m_shown)
        ShowNow();
    else
        StartWaiting();
}

void TooltipWindow::Hide()
{
    StopTimers();
    m_text.clear();
    m_waiting = false;
    if (m_shown && m_window)
        m_window->Show(SW_HIDE);
    m_shown = false;
}

void TooltipWindow::OnMouseMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
        // A move while waiting restarts the delay, so the tip appears only once the pointer rests.
        // A move while the tip is shown changes nothing.
        if (m_waiting)
            StartWaiting();
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        // The tip goes; it comes back only for the next control that offers one.
        StopTimers();
        // Unlike Hide, m_text is kept. With m_waiting false, later moves do not bring the tip
        // back.
        m_waiting = false;
        if (m_shown && m_window)
            m_window->Show(SW_HIDE);
        m_shown = false;
        break;
    default:
        break;
    }
}

bool TooltipWindow::OnTimer(UINT id)
{
    if (id == TIMER_TOOLTIP_SHOW) {
        // Killing the timer makes each delay fire only once.
        m_owner.KillTimer(TIMER_TOOLTIP_SHOW);
        // Ignores a show timer that fires after a click or Hide has ended the wait.
        if (m_waiting && !m_text.empty())
            ShowNow();
        return true;
    }
    if (id == TIMER_TOOLTIP_HIDE) {
        m_owner.KillTimer(TIMER_TOOLTIP_HIDE);
        if (m_shown && m_window)
            m_window->Show(SW_HIDE);
        // The text stays, but the tip returns only through SetText.
        m_shown = false;
        return true;
    }
    return false;
}

void TooltipWindow::StartWaiting()
{
    m_waiting = true;
    m_owner.KillTimer(TIMER_TOOLTIP_SHOW);
    m_owner.SetTimer(TIMER_TOOLTIP_SHOW, kInitialDelayMs);
}

void TooltipWindow::ShowNow()
{
    m_waiting = false;
    m_owner.KillTimer(TIMER_TOOLTIP_SHOW);
    m_picture = Render(m_text);
    // If rendering fails, the tip stays hidden with m_waiting already false.
    if (!m_picture)
        return;
    auto& backend = GetPlatformBackend();
    m_screen = Place(Size{m_picture->Width(), m_picture->Height()}, backend.GetCursorPos(), backend.GetWorkArea());
    if (!m_window) {
        m_window = backend.CreateWindow(PlatformWindowParams::Floating(m_screen, m_owner.GetSafeHwnd(), false), HWND{});
        if (!m_window)
            return;
    }
    m_window->SetBounds(m_screen);
    m_window->Show(SW_SHOWNOACTIVATE);
    m_window->Present(*m_picture, m_picture->Bounds(), false);
    m_shown = true;
    // Each show restarts the auto-pop countdown.
    m_owner.KillTimer(TIMER_TOOLTIP_HIDE);
    m_owner.SetTimer(TIMER_TOOLTIP_HIDE, kAutoPopMs);
}

void TooltipWindow::StopTimers()
{
    m_owner.KillTimer(TIMER_TOOLTIP_SHOW);
    m_owner.KillTimer(TIMER_TOOLTIP_HIDE);
}

} // namespace Lumo
