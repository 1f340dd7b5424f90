#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lighting/LightPreview.h"
#include "store/Records.h"

namespace keystead::store { class DataStore; }

namespace keystead::devicedesc {
struct DeviceLayout;
}

namespace keystead::device {
class WorkerQueues;
}

// The lighting page's behaviour without its controls: which mode is current, what its
// controls show, how each control changes the stored mode, and when an upload is asked for.
// Uploads read the row from the store when they run, so changes made while one is queued
// travel with it.
namespace keystead::lighting {

// What the lighting page asks of the window around it.
class LightingHost {
public:
    virtual ~LightingHost() = default;
    virtual void ShowWaitDialog() = 0;
    // The next upload sends the mode itself, not only its parameters.
    virtual void RequestLightingMode() = 0;
    // Family A: the keyboard's custom colour slot (sent at once, not through the worker).
    virtual void SelectCustomLighting(int mode, int slot) = 0;
};

namespace Func {
constexpr int Brightness = 0x0001;
constexpr int Speed = 0x0002;
constexpr int DirectionLeftRight = 0x0004;
constexpr int DirectionUpDown = 0x0008;
constexpr int ColourPanel = 0x0010;
constexpr int SingleColour = 0x0020;
constexpr int Presets1 = 0x0040;
constexpr int Presets2 = 0x0080;
constexpr int CustomColours = 0x0100;
constexpr int Music = 0x0200;
constexpr int Screen = 0x0400;
constexpr int Zones = 0x0800;
constexpr int Presets3 = 0x1000;
} // namespace Func

// Picture modes of the keyboard picture.
namespace PictureMode {
constexpr int Preview = 102;
constexpr int Paint = 103;
constexpr int Music = 104;
} // namespace PictureMode

inline constexpr std::uint32_t kRed = 0x0000FF; // COLORREF

struct LightModeItem {
    int nameText = 0; // language text number of the mode's name
    int mode = 0;
};

enum class DirectionButtons { None, LeftRight, UpDown };
enum class Direction { Left, Right, Up, Down };

// What the page's controls show for the current mode.
struct LightModeView {
    int mode = 0;
    int configFunc = 0;
    int pictureMode = PictureMode::Preview;
    std::optional<int> brightness; // slider position; none: hidden
    std::optional<int> speed;
    DirectionButtons directions = DirectionButtons::None;
    Direction checkedDirection = Direction::Right;
    std::optional<std::uint32_t> singleColour; // button 112; none: hidden
    bool fullColour = false;                   // box 113
    std::optional<std::uint32_t> panelColour;  // colour panel; none: hidden
    std::array<std::optional<int>, 3> presets; // checked index of each preset group; none: hidden
    bool customColours = false;                // slot list and paint surface
    bool music = false;
    bool screen = false;
    std::optional<std::array<int, 6>> zones; // checked button id of each area; none: hidden
};

// A colour number field's text read as 0 to 255; `rewrite` when the field must show `value`.
struct ColourField {
    int value = 0;
    bool rewrite = false;
};
ColourField ReadColourField(const std::wstring& text);

class LightModeEditor {
public:
    LightModeEditor(store::DataStore& store, device::WorkerQueues& queues, LightingHost& host);

    // The connected model: family B for device types 200 to 299.
    void SetModel(int deviceType, int connectionMode);

    // Rows made when needed; the list in store order (without the music-only mode over a
    // receiver) and the active mode, which becomes current.
    std::vector<LightModeItem> LoadLightModes(const devicedesc::DeviceLayout& layout);
    int ActiveMode() const { return m_current.mode; }
    // Makes `mode` current and active; none when the store has no such mode.
    std::optional<LightModeView> ShowLightMode(int mode);
    // A click on the list: shown, then sent as a new mode (ordinary and custom modes).
    std::optional<LightModeView> ChooseLightMode(int mode);

    const LightModeView& View() const { return m_current; }
    store::DataStore& Store() const { return m_store; }
    // The current mode and the slot list's choice, for the worker, which reads them from its
    // own thread while the page changes them.
    int SharedMode() const { return m_sharedMode; }
    int SharedSlot() const { return m_sharedSlot; }
    bool Current(store::LightData& light) const;
    // What the keyboard picture previews for the current mode.
    std::optional<PreviewSettings> Preview(int brightnessMax, int speedMax) const;

    void SetBrightness(int position);
    void SetSpeed(int position);
    void SetDirection(Direction d);
    // group 0 to 2, index 0 to 7
    void ChoosePreset(int group, int index);
    // The full-colour box; `byBox` when the user unticked it (the colour then becomes red).
    void SetFullColour(bool ticked, bool byBox);
    void ChooseZone(int buttonId);
    // A colour from the palette, a default colour, the sliders or the number fields.
    void ApplyColour(std::uint32_t colour);

    // Per-key colours: the picture's keys (code, colour) become colour set 128 and are sent.
    bool SaveCustomColours(const std::vector<std::pair<int, std::uint32_t>>& keys);
    // The stored colours of set 128 + slot (code, colour).
    std::vector<std::pair<int, std::uint32_t>> StoredColours(int slot) const;
    // The slot list (index 0 to 2): family A selects the keyboard's slot and returns the
    // colours to paint; family B does nothing.
    std::optional<std::vector<std::pair<int, std::uint32_t>>> SelectCustomSlot(int slot);

private:
    LightModeView ViewOf(const store::LightData& light) const;
    void SetCurrent(const LightModeView& view);
    bool Update(const store::LightData& light);
    // Task 7; with `whenIdle` only when nothing is queued, then with the wait dialog.
    void RequestUpload(bool whenIdle);

    store::DataStore& m_store;
    device::WorkerQueues& m_queues;
    LightingHost& m_host;
    bool m_familyB = false;
    int m_connectionMode = 0;
    LightModeView m_current;
    std::atomic<int> m_sharedMode{0};
    std::atomic<int> m_sharedSlot{0};
};

} // namespace keystead::lighting
