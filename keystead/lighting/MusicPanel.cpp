/*
 * Builds, lays out and drives two sets of music controls that share one area. Family A edits the
 * stored MusicSettings (schemes, gain, brightness) and pushes them into the live analyser and the
 * music layer. Family B feeds pattern, sensitivity, interval and colour into the live lighting's
 * loudness path. Layout and ApplyLanguage do nothing before Create. Load picks the family from the
 * device type, and Show makes at most one family visible. Control messages in the panel's id range
 * are routed by id, with the colour buttons taking the ids from kColours upward.
 */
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

using keystead::store::DataStore;

using keystead::devicedesc::DeviceLayout;

namespace keystead::lighting {

using Lumo::Rect;
using Lumo::UINT;

namespace {

// (language text, scheme) of the two scheme lists, and the family-B patterns.
constexpr std::pair<int, int> kBarSchemes[] = {{106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}, {111, 1},
                                               {112, 2}, {113, 3}, {114, 4}, {115, 5}, {118, 7}};
// The background list starts with scheme 0 and otherwise reuses the bar list's text ids in another
// order.
constexpr std::pair<int, int> kBackSchemes[] = {{117, 0}, {111, 1}, {112, 2}, {113, 3}, {114, 4}, {118, 7},
                                                {115, 5}, {106, 9}, {107, 13}, {108, 14}, {109, 17}, {110, 19}};
// Items of family B's pattern combo; the second value is the pattern handed to the loudness path.
constexpr std::pair<int, int> kPatterns[] = {{120, 1}, {121, 2}};
// Capture intervals in ms, stored as the interval combo's item data.
constexpr int kIntervals[] = {33, 66, 99};
// Indexed like m_labels: the first four are family A's labels, the last four family B's.
constexpr int kLabelTexts[] = {100, 102, 104, 105, 100, 103, 104, 89};
// Red, green, blue, yellow, magenta, cyan, white (COLORREF).
constexpr Lumo::DWORD kLevelColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr Lumo::ARGB kLabelColour = 0xFFB4C0CC;
constexpr int kComboWidth = 200;
constexpr int kComboHeight = 34;
// Horizontal offset of the second column from the first.
constexpr int kColumnGap = 260;

// Element count of a pair array, so each FillCombo call takes its list length from the array's
// type.
template <std::size_t N>
int Count(const std::pair<int, int> (&)[N])
{
    return int(N);
}

} // namespace

MusicPanel::MusicPanel(std::function<std::wstring(int)> texts) : m_texts(std::move(texts)) {}

void MusicPanel::Create(Lumo::MTabLayout& c)
{
    // Labels take every second id from kBarLabel (135, 137, ... 149), leaving the even ids in
    // between for the controls they head.
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        auto* t = static_cast<Lumo::MText*>(c.CreateControl(L"MText", kBarLabel + UINT(2 * i), Rect(), L""));
        t->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
        t->SetTextColor(kLabelColour);
        m_labels[i] = t;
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
    m_bars = combo(kBars);
    // Gain progress is in slider steps; the stored gain is progress × kGainStep, so the initial 60
    // stands for 300.
    m_gain = slider(kGain, 200, kInitialGain);
    m_background = combo(kBackground);
    m_brightness = slider(kBrightness, 100, 100);
    m_pattern = combo(kPattern);
    m_sensitivity = slider(kSensitivity, 200, MusicLevelPath::kDefaultSensitivity);
    m_interval = combo(kInterval);
    // All buttons share one group name; only the first starts checked, matching m_colour 0.
    for (int i = 0; i < kColourCount; ++i) {
        auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", kColours + UINT(i), Rect()));
        b->SetColor(kLevelColours[i]);
        b->SetGroupName(L"IDC_LIGHT_STC_MUSICCOLORS");
        b->SetControlCheck(i == 0);
        m_colours[size_t(i)] = b;
    }
    ApplyLanguage();
    // Both families start hidden until Show picks one.
    ShowControls(false, false);
}

void MusicPanel::Layout(int left, int top)
{
    if (!m_bars)
        return;
    // Family A and family B share the two columns; one of them shows at a time.
    for (int family = 0; family < 2; ++family)
        for (int column = 0; column < 2; ++column) {
            const int x = left + column * kColumnGap;
            // Index family × 4 + column × 2 gives the top-row label; e.g. family 1, column 1
            // places labels 6 (interval) and 7 (colour).
            m_labels[size_t(family * 4 + column * 2)]->SetRect(Rect(x, top + 6, x + kComboWidth, top + 28));
            m_labels[size_t(family * 4 + column * 2 + 1)]->SetRect(Rect(x, top + 74, x + kComboWidth + 40, top + 96));
        }
    const int x2 = left + kColumnGap;
    auto place = [&](Lumo::MComboBox* box, int x) {
        box->SetRect(Rect(x, top + 32, x + kComboWidth, top + 32 + kComboHeight));
    };
    place(m_bars, left);
    place(m_background, x2);
    place(m_pattern, left);
    place(m_interval, x2);
    m_gain->SetRect(Rect(left, top + 98, left + 220, top + 128));
    m_brightness->SetRect(Rect(x2, top + 98, x2 + 220, top + 128));
    // Sensitivity takes the gain slider's place; only one of the two families is visible at a
    // time.
    m_sensitivity->SetRect(Rect(left, top + 98, left + 220, top + 128));
    for (int i = 0; i < kColourCount; ++i) {
        // Buttons are 28 px wide every 34 px, so the seven span 232 px from the second column.
        const int x = x2 + i * 34;
        m_colours[size_t(i)]->SetRect(Rect(x, top + 98, x + 28, top + 126));
    }
}

void MusicPanel::FillCombo(Lumo::MComboBox* box, const std::pair<int, int>* items, int count, bool keepSelection)
{
    // Keeping the selection by index survives a language change because each list keeps its order;
    // a negative selection becomes 0.
    const int selection = keepSelection ? box->GetCurSel() : 0;
    box->DelAllItems();
    for (int i = 0; i < count; ++i)
        box->AddItem(m_texts(items[i].first).c_str(), long(items[i].second));
    box->SetCurSel(selection < 0 ? 0 : selection);
}

void MusicPanel::ApplyLanguage()
{
    if (!m_bars)
        return;
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->SetTitle(m_texts(kLabelTexts[i]).c_str());
    FillCombo(m_bars, kBarSchemes, Count(kBarSchemes), true);
    FillCombo(m_background, kBackSchemes, Count(kBackSchemes), true);
    FillCombo(m_pattern, kPatterns, Count(kPatterns), true);
    // Interval items have no language text, so they are added only once and keep their selection
    // afterwards.
    if (m_interval->GetCount() == 0) {
        for (const int ms : kIntervals)
            m_interval->AddItem((std::to_wstring(ms) + L"ms").c_str(), long(ms));
        m_interval->SetCurSel(0);
    }
}

void MusicPanel::ShowControls(bool familyA, bool familyB)
{
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->SetVisible(i < 4 ? familyA : familyB);
    m_bars->SetVisible(familyA);
    m_gain->SetVisible(familyA);
    m_background->SetVisible(familyA);
    m_brightness->SetVisible(familyA);
    m_pattern->SetVisible(familyB);
    m_sensitivity->SetVisible(familyB);
    m_interval->SetVisible(familyB);
    for (auto* b : m_colours)
        b->SetVisible(familyB);
}

void MusicPanel::Load(DataStore& store, const DeviceLayout& layout, const std::wstring& layerName)
{
    m_store = &store;
    // Device types 200 to 299 use family B's controls, all others family A's.
    m_familyB = layout.deviceType >= 200 && layout.deviceType < 300;
    m_settings = LoadMusicLayer(store, layout.rgbKeyboard, layerName);
    if (m_bars) {
        // First items, gain 60 and brightness 100 unless the layer says otherwise.
        m_bars->SetCurSel(0);
        m_background->SetCurSel(0);
        m_bars->SelectData(long(m_settings.foremode));
        m_background->SelectData(long(m_settings.backmode));
        // Integer division turns stored gain back into slider steps, e.g. 300 gives 60.
        m_gain->SetProgress(m_settings.gain / kGainStep);
        m_brightness->SetProgress(m_settings.brightness);
    }
    // Without live lighting, only the controls and the stored settings are updated.
    if (m_live)
        m_live->LoadModel(layout, m_settings);
}

void MusicPanel::Show(const LightModeView& view)
{
    // Outside a music effect, both families are hidden.
    if (m_bars)
        ShowControls(view.music && !m_familyB, view.music && m_familyB);
    if (m_live)
        m_live->ShowEffect(view.configFunc);
}

void MusicPanel::OnChosen(const LightModeView& view)
{
    // Family B's values are kept for the run only, so choosing its effect resends whatever the
    // controls currently show.
    if (view.music && m_familyB)
        TakeLevelChoices();
    if (view.screen && m_live && !m_live->ScreenAvailable())
        m_live->Notify(LiveLighting::kNoDisplayText);
}

void MusicPanel::TakeLevelChoices()
{
    // Nothing can be sent before live lighting is set and the controls exist.
    if (!m_live || !m_pattern)
        return;
    MusicLevelPath& level = m_live->Level();
    level.SetPattern(int(m_pattern->GetCurData()));
    level.SetSensitivity(m_sensitivity->GetProgress());
    level.SetInterval(int(m_interval->GetCurData()));
    level.SetColour(m_colour);
}

void MusicPanel::PutSettings()
{
    if (m_live)
        m_live->SetMusicSettings(m_settings);
}

void MusicPanel::ApplySettings()
{
    PutSettings();
    // The analyser gets the settings first; the layer is written only once Load has supplied a
    // store.
    if (m_store)
        StoreMusicLayer(*m_store, m_settings);
}

bool MusicPanel::OnControlMessage(UINT id, UINT code)
{
    // False lets the caller route ids outside the panel elsewhere.
    if (id < kFirst || id > kLast)
        return false;
    const bool click = code == Lumo::MN_CLICK;
    // Combos act on a click, while sliders also act on a position change.
    const bool moved = click || code == Lumo::MN_POSCHANGED;
    switch (id) {
    case kBars:
        if (click) {
            m_settings.foremode = int(m_bars->GetCurData());
            ApplySettings();
        }
        break;
    case kGain:
        if (moved) {
            // Slider step to stored gain, e.g. 40 gives 200.
            m_settings.gain = m_gain->GetProgress() * kGainStep;
            ApplySettings();
        }
        break;
    case kBackground:
        if (click) {
            m_settings.backmode = int(m_background->GetCurData());
            ApplySettings();
        }
        break;
    case kBrightness:
        if (moved) {
            m_settings.brightness = m_brightness->GetProgress();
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
        // Ids 150 to 156 become colours 0 to 6; the checks are updated by hand so exactly the
        // clicked button stays checked.
        if (id >= kColours && click) {
            m_colour = int(id - kColours);
            for (int i = 0; i < kColourCount; ++i)
                m_colours[size_t(i)]->SetControlCheck(i == m_colour);
            TakeLevelChoices();
        }
        break;
    }
    // Every id in the range counts as handled, even when the code causes no change.
    return true;
}

} // namespace keystead::lighting
