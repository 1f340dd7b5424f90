#pragma once
#include "base/Page.h"
#include "lighting/LightModeEditor.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace keystead::devicedesc {
struct DeviceLayout;
}

namespace keystead::device {
struct KeyColour;
}

namespace Lumo {
class CArea;
class CCheckButton;
class CColorButton;
class CRadioButton;
class CirclePalette;
class DListBox;
class KeyboardCtrl;
class MButton;
class MComboBox;
class MControl;
class MEdit;
class MSlider;
class MText;
} // namespace Lumo

// The lighting page: the keyboard's lighting modes, the controls of the chosen mode, the
// keyboard picture previewing the mode or taking per-key colours. Behaviour lives in
// LightModeEditor; this class owns the controls and keeps them in step with it.
namespace keystead::lighting {

class LiveLighting;
class MusicPanel;

// Language text by number (the current language file's when none is given).
using TextSource = std::function<std::wstring(int)>;

class LightingPage : public base::Page {
public:
    // Control ids of the page.
    enum : Lumo::UINT {
        kBackground = 70, kModeList = 71, kPicture = 72, kPanel = 73,
        kBrightnessLabel = 74, kBrightness = 75, kSpeedLabel = 76, kSpeed = 77, kDirectionLabel = 78,
        kLeft = 79, kRight = 80, kUp = 81, kDown = 82,
        kPresetLabel1 = 83, kPresets1 = 84, kPresetLabel2 = 92, kPresets2 = 93, kPresetLabel3 = 101, kPresets3 = 102,
        kSlotList = 110, kSlotButton = 111, kSingleColour = 112, kFullColour = 113, kFullColourLabel = 114,
        kColourPanel = 115, kCircle = 116, kRedLabel = 117, kRedSlider = 120, kRedField = 123, kDefaultColours = 126,
        kZoneFirst = 157, kZoneLast = 204,
    };
    static constexpr int kPresetCount = 8;
    static constexpr int kDefaultColourCount = 9;
    static constexpr int kZoneStride = 8; // label, then seven buttons

    explicit LightingPage(TextSource texts = {});
    ~LightingPage() override;

    // The model's behaviour and layout (both outlive the page's use of them); fills the picture
    // with the layout's keys. Null detaches.
    void Attach(LightModeEditor* editor, const devicedesc::DeviceLayout* layout);
    // The mode list again from the store (after a model change or a restore of defaults), with
    // the music lighting's settings.
    void LoadLightModes();
    // The running music and screen lighting (outlives the page); its colours reach the picture.
    void SetLiveLighting(LiveLighting* live);

    void Create(Lumo::MTabLayout& container, Lumo::Rect client) override;
    void Layout(Lumo::Rect client) override;
    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    void ApplyLanguage() override;
    void OnSelected() override;
    void Reload() override;

    // Shows a mode as choosing it in the list does, without sending it (the caller queues the
    // upload); also the current mode again after its stored row changed. False when the list
    // does not offer the mode.
    bool ShowMode(int mode);

    Lumo::KeyboardCtrl* Picture() const { return m_picture; }
    Lumo::MControl* Control(Lumo::UINT id) const;

private:
    void CreateParameterControls(Lumo::MTabLayout& c);
    void CreateColourControls(Lumo::MTabLayout& c);
    void FillPicture();
    void ShowView(const LightModeView& view);
    void ShowColours(const LightModeView& view);
    void ShowPreview(const LightModeView& view);
    void PaintStoredColours(int slot);
    // A colour from the palette or a default colour: every colour control follows.
    void TakeColour(std::uint32_t colour);
    // A slider or number field moved: the colour of the three fields.
    void TakeChannel(int channel, int value, bool fromField);
    // The colour to the mode, the single-colour button and the picture.
    void ApplyColour(std::uint32_t colour);
    void SaveCustomColours();
    std::wstring Text(int number) const;
    // Music or screen colours on the picture; drawn now, or by a later call, as `redraw` says.
    void PaintKeyColours(const std::vector<device::KeyColour>& keys, bool redraw);

    TextSource m_texts;
    LiveLighting* m_live = nullptr;
    std::unique_ptr<MusicPanel> m_music;
    LightModeEditor* m_editor = nullptr;
    const devicedesc::DeviceLayout* m_layout = nullptr;
    bool m_syncing = false; // the page itself is setting controls: their notifications are echoes
    std::vector<LightModeItem> m_items;

    Lumo::MTabLayout* m_container = nullptr;
    Lumo::CArea* m_background = nullptr;
    Lumo::DListBox* m_list = nullptr;
    Lumo::KeyboardCtrl* m_picture = nullptr;
    Lumo::CArea* m_panel = nullptr;
    Lumo::MText* m_brightnessLabel = nullptr;
    Lumo::MSlider* m_brightness = nullptr;
    Lumo::MText* m_speedLabel = nullptr;
    Lumo::MSlider* m_speed = nullptr;
    Lumo::MText* m_directionLabel = nullptr;
    std::array<Lumo::CRadioButton*, 4> m_directions{};
    std::array<Lumo::MText*, 3> m_presetLabels{};
    std::array<std::array<Lumo::CColorButton*, kPresetCount>, 3> m_presets{};
    Lumo::MComboBox* m_slots = nullptr;
    Lumo::MButton* m_slotButton = nullptr;
    Lumo::CColorButton* m_single = nullptr;
    Lumo::CCheckButton* m_fullColour = nullptr;
    Lumo::MText* m_fullColourLabel = nullptr;
    Lumo::CArea* m_colourPanel = nullptr;
    Lumo::CirclePalette* m_circle = nullptr;
    std::array<Lumo::MText*, 3> m_channelLabels{};
    std::array<Lumo::MSlider*, 3> m_channelSliders{};
    std::array<Lumo::MEdit*, 3> m_channelFields{};
    std::array<Lumo::CColorButton*, kDefaultColourCount> m_defaults{};
    std::array<Lumo::MControl*, kZoneLast - kZoneFirst + 1> m_zones{};
};

} // namespace keystead::lighting
