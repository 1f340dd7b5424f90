/*
 * Implements a push button with four faces, and two variants of it that are registered for
 * creation by class name inside containers only. The control caches its four faces side by side in
 * one surface: 0 normal, 1 hover, 2 pressed and 3 disabled. Each draw copies out just the face
 * that ShownCell picks. UpgradeButton paints a badge onto every face when its status is non-zero.
 * DownloadButton swaps in a single progress-bar face while its progress is above 0.
 */
#include "lumo/UpgradeButton.h"

#include "SingleFace.h"
#include "controls/StripFace.h"
#include "lumo/ControlFactory.h"
#include "lumo/MRender.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"

#include <algorithm>
#include <cstdio>

namespace Lumo {
namespace {

// Builds a row that only containers may create, with a title and a forced enabled argument; the
// creator passes no enabled value on to the control.
template <class T>
ControlClass PanelRow(const wchar_t* name)
{
    return {name,
            [](MObject* p, UINT id, Rect r, const wchar_t* t, int v, int) -> std::unique_ptr<MControl> {
                return std::make_unique<T>(p, id, r, t, v);
            },
            false, true, true, EnabledArg::Forced};
}
// Registration runs during static initialisation, so both class names exist before any skin
// creates controls.
const ControlRegistration kUpgrade{PanelRow<UpgradeButton>(L"UpgradeButton")};
const ControlRegistration kDownload{PanelRow<DownloadButton>(L"DownloadButton")};

constexpr ARGB kDisabledText = CurrentTheme().disabledText;
constexpr ARGB kBadgeFill = 0xFFFF0000;

// For example, 42 gives "42%"; swprintf limits the text to the 16-character buffer.
std::wstring Percent(int value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%d%%", value);
    return text;
}

} // namespace

// ---- CStripPushButton ----

CStripPushButton::CStripPushButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 1)
{
}

void CStripPushButton::SetFrameSize(int size)
{
    // Negative sizes become 0, which draws the frame with no stretched border.
    m_frameSize = std::max(0, size);
    UpdateControl(1);
}

void CStripPushButton::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    UpdateControl(0);
}

void CStripPushButton::SetControlEnabled(int enabled)
{
    MControlFont::SetControlEnabled(enabled);
    // Cell 3 is the disabled face; PaintCell gives it the disabled text colour.
    m_state = enabled ? 0 : 3;
}

void CStripPushButton::PaintCell(Canvas& cache, int cell, const Rect& r)
{
    if (m_image && m_image->image) {
        // A frame of exactly the button's size is drawn as it is; any other is stretched as a nine-grid.
        const int border = m_image->frameWidth == r.Width() && m_image->height == r.Height() ? 0 : m_frameSize;
        StripFace::DrawFrame(cache, m_image, cell, r, border, border, border, border);
    }
    Rect text = r;
    // The pressed face shifts its text one pixel right and down.
    if (cell == 2)
        text.OffsetRect(1, 1);
    MRender::DrawString(cache, m_title, text, GetFontSpec(), cell == 3 ? kDisabledText : m_textColor, DT_CENTER,
                        DT_VCENTER);
}

void CStripPushButton::DrawControl(Canvas& dc, Rect)
{
    const int w = m_rect.Width(), h = m_rect.Height();
    if (w <= 0 || h <= 0)
        return;
    if (!GetUpdate() || !GetMemDC()) {
        // The cache is four cells wide: with w = 50, cell 2 spans x 100..150.
        UpdateMemDC(dc, w * 4, h);
        Canvas* cache = GetMemDC();
        if (!cache)
            return;
        for (int i = 0; i < 4; ++i) {
            // Each cell first receives the background beneath the control, so a face blends with
            // whatever it covers.
            cache->CopyFrom(dc, m_rect, Point(i * w, 0));
            Canvas::ClipGuard clip(*cache, Rect(i * w, 0, i * w + w, h));
            PaintCell(*cache, i, Rect(i * w, 0, i * w + w, h));
        }
    }
    // Clamping keeps the copy inside the four-cell cache, whatever ShownCell returns.
    const int cell = std::clamp(ShownCell(), 0, 3);
    dc.CopyFrom(*GetMemDC(), Rect(cell * w, 0, cell * w + w, h), m_rect.TopLeft());
}

int CStripPushButton::OnControlMouseMove(UINT, Point pt)
{
    // While a press that began inside is held, moving the mouse leaves the pressed face in place.
    if (!m_enabled || m_pressedInside)
        return 0;
    const int before = m_state;
    SetState(m_rect.PtInRect(pt) ? 1 : 0);
    // Returns 1 only when the hover state actually changed.
    return m_state != before;
}

int CStripPushButton::OnControlLButtonDown(UINT, Point pt)
{
    if (!m_enabled || !m_rect.PtInRect(pt))
        return 0;
    m_pressedInside = true;
    SetState(2);
    SendMessageW(MN_LBUTTONDOWN, 0, 0);
    return 1;
}

int CStripPushButton::OnControlLButtonUp(UINT, Point pt)
{
    if (!m_enabled)
        return 0;
    // A click needs the press to have started inside and the state to still be pressed.
    const bool wasPressed = m_pressedInside && m_state == 2;
    m_pressedInside = false;
    // Releasing outside restores the normal face and sends no click.
    if (!m_rect.PtInRect(pt)) {
        SetState(0);
        return 1;
    }
    SetState(1);
    if (wasPressed)
        SendMessageW(MN_CLICK, 0, 0);
    return 1;
}

// ---- UpgradeButton ----

UpgradeButton::UpgradeButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible)
    : CStripPushButton(parent, id, rect, title, visible)
{
}

void UpgradeButton::SetUpgradeStatus(int status)
{
    if (status == m_upgradeStatus)
        return;
    m_upgradeStatus = status;
    UpdateControl(1);
}

void UpgradeButton::PaintCell(Canvas& cache, int cell, const Rect& r)
{
    CStripPushButton::PaintCell(cache, cell, r);
    // The badge is painted into all four cells, so it shows in every state.
    if (!m_upgradeStatus)
        return;
    const Rect badge(r.right - kBadge, r.top, r.right, r.top + kBadge);
    MRender::DrawRoundRectangle(cache, badge, kBadge / 2, kBadgeFill);
    MRender::DrawString(cache, L"1", Rect(r.right - 15, r.top + 1, r.right + 1, r.top + 17),
                        FontSpec{m_fontName, 8, m_fontStyle}, m_textColor, DT_CENTER, DT_VCENTER);
}

// ---- DownloadButton ----

DownloadButton::DownloadButton(MObject* parent, UINT id, Rect rect, const wchar_t* title, int visible)
    : CStripPushButton(parent, id, rect, title, visible)
{
}

void DownloadButton::SetDownloadProcess(int percent)
{
    if (percent == m_progress)
        return;
    m_progress = percent;
    UpdateControl(1);
}

void DownloadButton::SetTextRect(Rect rect)
{
    m_textRect = rect;
    UpdateControl(1);
}

int DownloadButton::SetIconImage(const wchar_t* path, int frames)
{
    if (!m_manager || !path)
        return 0;
    const ImgResInfo* icon = m_manager->AddImgResInfo(path, frames);
    if (!icon)
        return 0;
    m_icon = icon;
    return 1;
}

void DownloadButton::DrawProgress(Canvas& cache, const Rect& all)
{
    if (m_image) {
        StripFace::DrawFrame(cache, m_image, 0, all, m_frameSize, m_frameSize, m_frameSize, m_frameSize);
        // For example, a width of 200 at 37% fills 74 pixels; values above 100 fill the full
        // width.
        const int filled = all.Width() * std::min(m_progress, 100) / 100;
        StripFace::DrawFrame(cache, m_image, 1, Rect(all.left, all.top, all.left + filled, all.bottom), m_frameSize,
                             m_frameSize, m_frameSize, m_frameSize);
    }
    // An empty text rectangle means the percentage is centred on the whole control.
    Rect text = m_textRect.IsRectEmpty() ? all : m_textRect;
    MRender::DrawString(cache, Percent(m_progress), text, GetFontSpec(), m_textColor, DT_CENTER, DT_VCENTER);
}

void DownloadButton::DrawControl(Canvas& dc, Rect clip)
{
    // At 0 or below the button is an ordinary four-state button again.
    if (m_progress <= 0) {
        CStripPushButton::DrawControl(dc, clip);
        return;
    }
    // While something downloads the face is the bar alone, whatever the mouse does.
    DrawSingleFace(*this, dc, [&](Canvas& cache) { DrawProgress(cache, Rect(0, 0, m_rect.Width(), m_rect.Height())); });
}

} // namespace Lumo
