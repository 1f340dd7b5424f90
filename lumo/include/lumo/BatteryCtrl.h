#pragma once
#include "lumo/Image.h"
#include "lumo/MControlFont.h"

#include <memory>

namespace Lumo {

// A battery gauge: the background picture, over it the level picture cut to the level, and
// either the level as text or, while charging, the charging picture beside the background.
// Its pictures are loaded from the skin folder by the control itself and owned by it.
class BatteryCtrl : public MControlFont {
public:
    static constexpr int kFontPx = 14;
    static constexpr int kChargeGap = 5;

    BatteryCtrl(MObject* parent, UINT id, Rect rect, int visible = 1);
    ~BatteryCtrl() override;

    // The background; 1 when it loaded. The previous one is dropped in either case.
    int SetImage(const wchar_t* path, int count) override;
    using MControlFont::SetImage;
    int SetBatteryIcon(const wchar_t* levelPath, const wchar_t* chargePath);
    // Level in percent (kept within 0..100) and charging flag; redraws when either changed.
    void SetBatteryInfo(int level, int charging);
    int GetLevel() const { return m_level; }
    int IsCharging() const { return m_charging; }

    void InitControl(PaintManager* manager) override;
    void DrawControl(Canvas& dc, Rect clip) override;

private:
    std::unique_ptr<Image> m_back;
    std::unique_ptr<Image> m_levelImage;
    std::unique_ptr<Image> m_chargeImage;
    int m_level = 100;
    int m_charging = 0;
    int m_chargingLevel = 0; // the level shown while charging; nothing animates it
};

} // namespace Lumo
