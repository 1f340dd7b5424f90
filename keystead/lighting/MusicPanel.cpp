#include "lighting/MusicPanel.h"

#include "devicedesc/DeviceConfig.h"
#include "lighting/LightModeEditor.h"
#include "lighting/LiveLighting.h"
#include "lighting/MusicLayer.h"
#include "lumo/CColorButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MSlider.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"

#include <string>

using keystead::devicedesc::DeviceLayout;

namespace keystead::lighting {

using Lumo::Rect;
using Lumo::UINT;

namespace {

// (language text, scheme) of the two scheme lists, and the family-B patterns.
constexpr std::pair<int, int> kBarSchemes[] = {{106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}, {111, 1},
                                               {112, 2}, {113, 3}, {114, 4}, {115, 5}, {118, 7}};
constexpr std::pair<int, int> kBackSchemes[] = {{117, 0}, {111, 1}, {112, 2}, {113, 3}, {114, 4}, {118, 7},
                                                {115, 5}, {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}};
constexpr std::pair<int, int> kPatterns[] = {{120, 1}, {121, 2}};
constexpr int kIntervals[] = {33, 66, 99};
constexpr int kLabelTexts[] = {100, 102, 104, 105, 100, 103, 104, 89};
// Red, green, blue, yellow, magenta, cyan, white (COLORREF).
constexpr Lumo::DWORD kLevelColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr Lumo::ARGB kLabelColour = 0xFFB4C0CC;
constexpr int kComboWidth = 200;
constexpr int kComboHeight = 34;
constexpr int kColumnGap = 260;

template <std::size_t N>
int Count(const std::pair<int, int> (&)[N])
{
    return int(N);
}

} // namespace

MusicPanel::MusicPanel(std::function<std::wstring(int)> texts) : texts_(std::move(texts)) {}

void MusicPanel::Create(Lumo::MTabLayout& c)
{
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        auto* t = static_cast<Lumo::MText*>(c.CreateControl(L"MText", kBarLabel + UINT(2 * i), Rect(), L""));
        t->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
        t->SetTextColor(kLabelColour);
        labels_[i] = t;
    }
    auto combo = [&](UINT id) {
        auto* box = static_cast<Lumo::MComboBox*>(c.CreateControl(L"MComboBox", id, Rect()));
        box->SetImage(L"img_combobox.png", 4);
        return box;
    };
    auto slider = [&](UINT id, int maximum, int initial) {
        auto* s = static_cast<Lumo::MSlider*>(c.CreateControl(L"MSlider", id, Rect()));
        s->SetImage(L"img_slider_back.png", 2);
        s->SetThumbImage(L"img_thumb.png");
        s->SetMinProgress(0);
        s->SetMaxProgress(maximum);
        s->SetProgress(initial);
        return s;
    };
    bars_ = combo(kBars);
    gain_ = slider(kGain, 200, kInitialGain);
    background_ = combo(kBackground);
    brightness_ = slider(kBrightness, 100, 100);
    pattern_ = combo(kPattern);
    sensitivity_ = slider(kSensitivity, 200, MusicLevelPath::kDefaultSensitivity);
    interval_ = combo(kInterval);
    for (int i = 0; i < kColourCount; ++i) {
        auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", kColours + UINT(i), Rect()));
        b->SetColor(kLevelColours[i]);
        b->SetGroupName(L"IDC_LIGHT_STC_MUSICCOLORS");
        b->SetControlCheck(i == 0);
        colours_[size_t(i)] = b;
    }
    ApplyLanguage();
    ShowControls(false, false);
}

void MusicPanel::Layout(int left, int top)
{
    if (!bars_)
        return;
    // Family A and family B share the two columns; one of them shows at a time.
    for (int family = 0; family < 2; ++family)
        for (int column = 0; column < 2; ++column) {
            const int x = left + column * kColumnGap;
            labels_[size_t(family * 4 + column * 2)]->SetRect(Rect(x, top + 6, x + kComboWidth, top + 28));
            labels_[size_t(family * 4 + column * 2 + 1)]->SetRect(Rect(x, top + 74, x + kComboWidth + 40, top + 96));
        }
    const int x2 = left + kColumnGap;
    auto place = [&](Lumo::MComboBox* box, int x) {
        box->SetRect(Rect(x, top + 32, x + kComboWidth, top + 32 + kComboHeight));
    };
    place(bars_, left);
    place(background_, x2);
    place(pattern_, left);
    place(interval_, x2);
    gain_->SetRect(Rect(left, top + 98, left + 220, top + 128));
    brightness_->SetRect(Rect(x2, top + 98, x2 + 220, top + 128));
    sensitivity_->SetRect(Rect(left, top + 98, left + 220, top + 128));
    for (int i = 0; i < kColourCount; ++i) {
        const int x = x2 + i * 34;
        colours_[size_t(i)]->SetRect(Rect(x, top + 98, x + 28, top + 126));
    }
}

void MusicPanel::FillCombo(Lumo::MComboBox* box, const std::pair<int, int>* items, int count, bool keepSelection)
{
    const int selection = keepSelection ? box->GetCurSel() : 0;
    box->DelAllItems();
    for (int i = 0; i < count; ++i)
        box->AddItem(texts_(items[i].first).c_str(), long(items[i].second));
    box->SetCurSel(selection < 0 ? 0 : selection);
}

void MusicPanel::ApplyLanguage()
{
    if (!bars_)
        return;
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->SetTitle(texts_(kLabelTexts[i]).c_str());
    FillCombo(bars_, kBarSchemes, Count(kBarSchemes), true);
    FillCombo(background_, kBackSchemes, Count(kBackSchemes), true);
    FillCombo(pattern_, kPatterns, Count(kPatterns), true);
    if (interval_->GetCount() == 0) {
        for (const int ms : kIntervals)
            interval_->AddItem((std::to_wstring(ms) + L"ms").c_str(), long(ms));
        interval_->SetCurSel(0);
    }
}

void MusicPanel::ShowControls(bool familyA, bool familyB)
{
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->SetVisible(i < 4 ? familyA : familyB);
    bars_->SetVisible(familyA);
    gain_->SetVisible(familyA);
    background_->SetVisible(familyA);
    brightness_->SetVisible(familyA);
    pattern_->SetVisible(familyB);
    sensitivity_->SetVisible(familyB);
    interval_->SetVisible(familyB);
    for (auto* b : colours_)
        b->SetVisible(familyB);
}

void MusicPanel::Load(DataStore& store, const DeviceLayout& layout, const std::wstring& layerName)
{
    store_ = &store;
    familyB_ = layout.deviceType >= 200 && layout.deviceType < 300;
    settings_ = LoadMusicLayer(store, layout.rgbKeyboard, layerName);
    if (bars_) {
        // First items, gain 60 and brightness 100 unless the layer says otherwise.
        bars_->SetCurSel(0);
        background_->SetCurSel(0);
        bars_->SelectData(long(settings_.foremode));
        background_->SelectData(long(settings_.backmode));
        gain_->SetProgress(settings_.gain / kGainStep);
        brightness_->SetProgress(settings_.brightness);
    }
    if (live_)
        live_->LoadModel(layout, settings_);
}

void MusicPanel::Show(const LightModeView& view)
{
    if (bars_)
        ShowControls(view.music && !familyB_, view.music && familyB_);
    if (live_)
        live_->ShowEffect(view.configFunc);
}

void MusicPanel::OnChosen(const LightModeView& view)
{
    if (view.music && familyB_)
        TakeLevelChoices();
    if (view.screen && live_ && !live_->ScreenAvailable())
        live_->Notify(LiveLighting::kNoDisplayText);
}

void MusicPanel::TakeLevelChoices()
{
    if (!live_ || !pattern_)
        return;
    MusicLevelPath& level = live_->Level();
    level.SetPattern(int(pattern_->GetCurData()));
    level.SetSensitivity(sensitivity_->GetProgress());
    level.SetInterval(int(interval_->GetCurData()));
    level.SetColour(colour_);
}

void MusicPanel::PutSettings()
{
    if (live_)
        live_->SetMusicSettings(settings_);
}

void MusicPanel::ApplySettings()
{
    PutSettings();
    if (store_)
        StoreMusicLayer(*store_, settings_);
}

bool MusicPanel::OnControlMessage(UINT id, UINT code)
{
    if (id < kFirst || id > kLast)
        return false;
    const bool click = code == Lumo::MN_CLICK;
    const bool moved = click || code == Lumo::MN_POSCHANGED;
    switch (id) {
    case kBars:
        if (click) {
            settings_.foremode = int(bars_->GetCurData());
            ApplySettings();
        }
        break;
    case kGain:
        if (moved) {
            settings_.gain = gain_->GetProgress() * kGainStep;
            ApplySettings();
        }
        break;
    case kBackground:
        if (click) {
            settings_.backmode = int(background_->GetCurData());
            ApplySettings();
        }
        break;
    case kBrightness:
        if (moved) {
            settings_.brightness = brightness_->GetProgress();
            ApplySettings();
        }
        break;
    case kPattern:
    case kSensitivity:
    case kInterval:
        if (moved)
            TakeLevelChoices();
        break;
    default:
        if (id >= kColours && click) {
            colour_ = int(id - kColours);
            for (int i = 0; i < kColourCount; ++i)
                colours_[size_t(i)]->SetControlCheck(i == colour_);
            TakeLevelChoices();
        }
        break;
    }
    return true;
}

} // namespace keystead::lighting
