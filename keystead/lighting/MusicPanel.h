#pragma once
#include <array>
#include <functional>
#include <string>

#include "lighting/Visualizer.h"
#include "lumo/Types.h"

namespace keystead::store { class DataStore; }

namespace keystead::devicedesc {
struct DeviceLayout;
}

namespace Lumo {
class CColorButton;
class MComboBox;
class MSlider;
class MTabLayout;
class MText;
} // namespace Lumo

// The music lighting's controls on the lighting page: the analyser's schemes, gain and
// background brightness for keyboards that take a colour stream (kept in the music layer), and
// the pattern, sensitivity, capture interval and colour of keyboards that animate the music
// themselves (kept for the run only).
namespace keystead::lighting {

class LiveLighting;
struct LightModeView;

class MusicPanel {
public:
    enum : Lumo::UINT {
        kBarLabel = 135, kBars = 136, kGainLabel = 137, kGain = 138, kBackLabel = 139, kBackground = 140,
        kBrightnessLabel = 141, kBrightness = 142,
        kPatternLabel = 143, kPattern = 144, kSensitivityLabel = 145, kSensitivity = 146, kIntervalLabel = 147,
        kInterval = 148, kColourLabel = 149, kColours = 150,
        kFirst = kBarLabel, kLast = 156,
    };
    static constexpr int kColourCount = 7;
    static constexpr int kInitialGain = 60;
    static constexpr int kGainStep = 5; // stored gain per slider step

    explicit MusicPanel(std::function<std::wstring(int)> texts);

    void Create(Lumo::MTabLayout& container);
    // Top left corner of the panel's two columns.
    void Layout(int left, int top);
    void ApplyLanguage();
    // null: the controls only keep the store.
    void SetLiveLighting(LiveLighting* live) { m_live = live; }

    // The model's music layer (made when missing) into the controls and the analyser, and the
    // model's key grid to the running lighting.
    void Load(store::DataStore& store, const devicedesc::DeviceLayout& layout, const std::wstring& layerName);
    // The page shows `view`: the panel of the model's family for a music effect, none otherwise.
    void Show(const LightModeView& view);
    // The user picked `view` in the effect list.
    void OnChosen(const LightModeView& view);
    // True when `id` is one of the panel's controls.
    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code);

    const MusicSettings& Settings() const { return m_settings; }

private:
    void ShowControls(bool familyA, bool familyB);
    void FillCombo(Lumo::MComboBox* combo, const std::pair<int, int>* items, int count, bool keepSelection);
    void PutSettings();     // the settings into the analyser
    void ApplySettings();   // ... and into the music layer
    void TakeLevelChoices(); // family B's controls into the loudness path

    std::function<std::wstring(int)> m_texts;
    LiveLighting* m_live = nullptr;
    store::DataStore* m_store = nullptr;
    bool m_familyB = false;
    MusicSettings m_settings;
    std::array<Lumo::MText*, 8> m_labels{}; // 135, 137, ... 149
    Lumo::MComboBox* m_bars = nullptr;
    Lumo::MSlider* m_gain = nullptr;
    Lumo::MComboBox* m_background = nullptr;
    Lumo::MSlider* m_brightness = nullptr;
    Lumo::MComboBox* m_pattern = nullptr;
    Lumo::MSlider* m_sensitivity = nullptr;
    Lumo::MComboBox* m_interval = nullptr;
    std::array<Lumo::CColorButton*, kColourCount> m_colours{};
    int m_colour = 0;
};

} // namespace keystead::lighting
