/*
 * Shows a temporary message box or a progress bar over the manager's window, driven by three
 * window timers that reach it through OnTimer. SetMessage paints text at full opacity and starts
 * the hold timer, which fires after 3000 ms and starts a fade. SetProgress sets a target percent.
 * The shown percent then climbs toward it in steps, and reaching 100 starts the same fade. Each
 * fade tick lowers the alpha until Reset clears the state. Draw picks its layout from the two
 * percents: when both are zero it draws a plain message, otherwise a progress bar.
 */
#include "lumo/Overlay.h"

#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/PaintManager.h"
#include "lumo/Theme.h"

namespace Lumo {
namespace {
constexpr UINT kHold = TIMER_OVERLAY_HOLD;
constexpr UINT kFade = TIMER_OVERLAY_FADE;
constexpr UINT kProgress = TIMER_PROGRESS;
} // namespace

void Overlay::StartTimer(UINT id, UINT ms)
{
    // Timers need the window handle, so before Init binds one, or after DestroyData clears it,
    // timer calls are silently skipped.
    if (m_manager.GetHwnd())
        SetWindowTimer(m_manager.GetHwnd(), id, ms);
}

void Overlay::StopTimer(UINT id)
{
    if (m_manager.GetHwnd())
        KillWindowTimer(m_manager.GetHwnd(), id);
}

void Overlay::Reset()
{
    m_alpha = 0;
    m_shown = 0;
    m_target = 0;
    m_text.clear();
}

void Overlay::SetMessage(const std::wstring& text, Rect rect, int level)
{
    // A message replaces any running progress or fade. Zeroing both percents makes Draw use the
    // message layout.
    StopTimer(kFade);
    StopTimer(kProgress);
    m_alpha = 255;
    m_shown = 0;
    m_target = 0;
    m_text = text;
    m_level = level;
    m_rect = rect;
    m_manager.InvalidateRect(m_rect, 0);
    StartTimer(kHold, 3000);
}

void Overlay::SetProgress(int percent, const std::wstring& text, Rect rect)
{
    // A repeated percent changes nothing. A first call with 0 therefore returns without showing
    // anything, because m_target starts at 0.
    if (percent == m_target)
        return;
    // A value below 5 is taken as the start of a new run, so a fade left over from an earlier
    // finished run is stopped and the bar stays at full alpha.
    if (percent < 5)
        StopTimer(kFade);
    m_alpha = 255;
    m_text = text;
    m_target = percent;
    if (rect.IsRectEmpty()) {
        const Rect client = m_manager.GetClientRect();
        // With no rect given, the bar is a full-width strip 58 px high ending 2 px above the
        // client bottom. For an 800x600 client that is (0,540,800,598).
        rect = Rect(0, client.bottom - 60, client.right, client.bottom - 2);
    }
    // The old rect is invalidated before it is replaced, so the area left behind when the bar
    // moves is repainted too.
    m_manager.InvalidateRect(m_rect, 0);
    m_rect = rect;
    // Jumps under 6 points, and any drop, are applied at once instead of animated. For example,
    // shown 40 and target 44 sets shown to 44 immediately.
    if (m_target - m_shown < 6) {
        m_shown = m_target;
        StopTimer(kProgress);
        if (m_shown > 99)
            StartFade();
    } else {
        StartTimer(kProgress, 10);
    }
    m_manager.InvalidateRect(m_rect, 0);
}

bool Overlay::OnTimer(UINT id)
{
    switch (id) {
    case kHold:
        StopTimer(kHold);
        StartFade();
        return true;
    case kFade:
        // From 255, losing 10 per tick, the alpha reaches 15 after 24 ticks. That is below 20, so
        // the overlay resets.
        m_alpha -= 10;
        if (m_alpha < 20) {
            Reset();
            StopTimer(kFade);
            m_manager.Invalidate();
        } else {
            m_manager.InvalidateRect(m_rect, 0);
        }
        return true;
    case kProgress:
        // Steps of 2 are capped at the target. The max keeps the value from moving down. Shown 40
        // with target 45 goes 42, 44, then 45.
        m_shown = std::min(m_shown + 2, std::max(m_target, m_shown));
        if (m_shown >= m_target) {
            StopTimer(kProgress);
            if (m_shown >= 100)
                StartFade();
        }
        m_manager.InvalidateRect(m_rect, 0);
        return true;
    default:
        // Unknown ids return false, so PaintManager::HandleTimer offers the id to the caret, the
        // tooltip and the control timers next.
        return false;
    }
}

void Overlay::Draw(Canvas& dc) const
{
    if (m_alpha <= 10 || m_text.empty())
        return;
    const auto a = BYTE(std::clamp(m_alpha, 0, 255));
    const Rect r = m_rect;
    const Theme& theme = CurrentTheme();
    MRender::DrawColor(dc, r, ArgbFromColorRef(theme.messageFrame, a));
    Rect inner = r;
    inner.DeflateRect(2, 2);
    MRender::DrawColor(dc, inner, ArgbFromColorRef(theme.messageBody, a));
    const FontSpec font{Manager::GetFontName(), 12, 0};
    const ARGB textColor = ArgbFromColorRef(theme.messageText, a);
    const bool progress = m_target > 0 || m_shown > 0;
    if (!progress) {
        MRender::DrawString(dc, m_text, Rect(r.left + 5, r.top + 5, r.left + 195, r.top + 55), font, textColor,
                            DT_LEFT, DT_VCENTER);
        return;
    }
    MRender::DrawString(dc, m_text, Rect(r.left + 5, r.top + 5, r.left + 5 + r.Width() - 10, r.top + 35), font,
                        textColor, DT_CENTER, DT_VCENTER);
    // Track line and bar.
    MRender::DrawColor(dc, Rect(r.left + 10, r.bottom - 15, r.right - 20, r.bottom - 14), theme.progressTrack);
    // The bar length is proportional to the width minus margins: with r 800 wide and 50% shown, it
    // is 50*780/100 = 390 px.
    const int length = std::clamp(m_shown, 0, 100) * (r.Width() - 20) / 100;
    MRender::DrawColor(dc, Rect(r.left + 10, r.bottom - 16, r.left + 10 + length, r.bottom - 13), theme.progressBar);
}

} // namespace Lumo
