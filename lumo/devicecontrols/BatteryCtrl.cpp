/*
 * A battery gauge control registered as "BatteryCtrl". It draws a background skin, a level image
 * cropped to the percentage, a charge icon to the right of the background while charging, and the
 * percentage text when not charging. Setters load images from skin paths or update the level, then
 * ask for a redraw. Drawing goes through DrawSingleFace into a cache canvas.
 */
#include "lumo/BatteryCtrl.h"

#include "DeviceRegistration.h"
#include "SingleFace.h"
#include "core/ImageCache.h"
#include "lumo/MRender.h"
#include "lumo/PaintManager.h"

#include <algorithm>
#include <cstdio>

namespace Lumo {
namespace {

const ControlRegistration kBattery{AlwaysEnabledRow<BatteryCtrl>(L"BatteryCtrl", true, false, EnabledArg::Forced)};

std::unique_ptr<Image> LoadSkin(const wchar_t* path)
{
    // A null or empty path gives no image, which removes that part from the face.
    return path && *path ? MRender::LoadImageFromFile(ResolveSkinPath(path)) : nullptr;
}

// Source and destination are the same size, so the image's left part is cropped, not scaled. A
// width of 30 on a 60-wide image shows its left half.
void DrawAt(Canvas& dc, const Image& image, int x, int y, int width)
{
    width = std::min(width, image.Width());
    if (width > 0)
        dc.DrawScaled(image.Frame(), Rect(0, 0, width, image.Height()), Rect(x, y, x + width, y + image.Height()));
}

} // namespace

BatteryCtrl::BatteryCtrl(MObject* parent, UINT id, Rect rect, int visible)
    : MControlFont(parent, id, rect, L"", visible, 1)
{
    m_fontSize = kFontPx;
    m_runTimer = 1;
}

BatteryCtrl::~BatteryCtrl() = default;

void BatteryCtrl::InitControl(PaintManager* manager)
{
    MControlFont::InitControl(manager);
    AddMTimer();
}

int BatteryCtrl::SetImage(const wchar_t* path, int)
{
    m_back = LoadSkin(path);
    UpdateControl(1);
    return m_back ? 1 : 0;
}

int BatteryCtrl::SetBatteryIcon(const wchar_t* levelPath, const wchar_t* chargePath)
{
    m_levelImage = LoadSkin(levelPath);
    m_chargeImage = LoadSkin(chargePath);
    UpdateControl(1);
    return 1;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging)
{
    // The level comes from the keyboard: a value beyond 0..100 must not stretch the gauge.
    level = std::clamp(level, 0, 100);
    // Unchanged values skip the redraw.
    if (level == m_level && charging == m_charging)
        return;
    m_level = level;
    m_charging = charging;
    UpdateControl(1);
}

void BatteryCtrl::DrawControl(Canvas& dc, Rect)
{
    DrawSingleFace(*this, dc, [&](Canvas& cache) {
        const int w = m_rect.Width(), h = m_rect.Height();
        const int backW = m_back ? m_back->Width() : 0, backH = m_back ? m_back->Height() : h;
        if (m_back)
            DrawAt(cache, *m_back, 0, 0, backW);
        // While charging, the gauge shows m_chargingLevel instead of m_level.
        const int shown = m_charging ? m_chargingLevel : m_level;
        if (m_levelImage)
            DrawAt(cache, *m_levelImage, 0, 0, shown * m_levelImage->Width() / 100);
        if (m_charging && m_chargeImage)
            DrawAt(cache, *m_chargeImage, backW + kChargeGap, (backH - m_chargeImage->Height()) / 2,
                   m_chargeImage->Width());
        wchar_t text[16];
        std::swprintf(text, 16, L"%d%%", m_level);
        m_title = text;
        // Text is drawn over the background, or over the whole control when there is no
        // background. It is left out while charging and at 0 percent.
        if (!m_charging && m_level != 0)
            MRender::DrawString(cache, m_title, Rect(0, 0, backW ? backW : w, backH), FontSpec{m_fontName, kFontPx, m_fontStyle},
                                m_textColor, DT_CENTER, DT_VCENTER);
    });
}

} // namespace Lumo
