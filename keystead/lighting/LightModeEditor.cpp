#include "lighting/LightModeEditor.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "device/Uploads.h"
#include "device/Worker.h"
#include "device/WorkerQueues.h"
#include "devicedesc/DeviceConfig.h"
#include "lighting/LightModeDefaults.h"
#include "store/DataStore.h"

using keystead::devicedesc::DeviceLayout;

namespace keystead::lighting {

namespace {

constexpr int kZoneFirst[6] = {158, 166, 174, 182, 190, 198};
constexpr int kZoneChoices = 7;

// The stored choice of each colour-grid area (areas 1 and 6 share the high nibble of speed).
std::array<int, 6> ZoneChoices(const LightData& l)
{
    return {l.speed >> 4 & 0xF, l.direction & 0xF, l.direction >> 4 & 0xF,
            l.colorindex & 0xF, l.colorindex >> 4 & 0xF, l.speed >> 4 & 0xF};
}

int WithNibble(int value, bool high, int nibble)
{
    return high ? (value & ~0xF0) | (nibble << 4) : (value & ~0x0F) | nibble;
}

} // namespace

ColourField ReadColourField(const std::wstring& text)
{
    ColourField f;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const long v = std::wcstol(begin, &end, 10);
    if (end == begin) { // no number: 0, and the field shows it unless the user emptied it
        f.rewrite = !text.empty();
        return f;
    }
    f.value = static_cast<int>(std::clamp<long>(v, 0, 255));
    f.rewrite = *end != L'\0' || f.value != v || errno == ERANGE;
    return f;
}

LightModeEditor::LightModeEditor(DataStore& store, device::WorkerQueues& queues, LightingHost& host)
    : store_(store), queues_(queues), host_(host)
{
}

void LightModeEditor::SetModel(int deviceType, int connectionMode)
{
    familyB_ = device::FamilyOf(deviceType) == device::Family::B;
    connectionMode_ = connectionMode;
}

std::vector<LightModeItem> LightModeEditor::LoadLightModes(const DeviceLayout& layout)
{
    EnsureLightModes(store_, layout);
    std::vector<LightData> lights;
    store_.GetLights(kLightProfile, lights);
    std::vector<LightModeItem> items;
    for (const LightData& l : lights) {
        // Over a receiver the keyboard cannot follow music.
        if ((connectionMode_ == 1 || connectionMode_ == 2) && l.config_func == Func::Music)
            continue;
        items.push_back({static_cast<int>(std::wcstol(l.name.c_str(), nullptr, 10)), l.mode});
    }
    SetCurrent(LightModeView{});
    const int active = store_.GetActiveLightMode(kLightProfile);
    if (std::any_of(items.begin(), items.end(), [&](const LightModeItem& i) { return i.mode == active; }))
        ShowLightMode(active);
    return items;
}

bool LightModeEditor::Current(LightData& light) const
{
    return current_.mode != 0 && store_.GetLight(kLightProfile, current_.mode, light);
}

std::optional<PreviewSettings> LightModeEditor::Preview(int brightnessMax, int speedMax) const
{
    LightData l;
    if (!Current(l))
        return std::nullopt;
    PreviewSettings s = PreviewSettingsFrom(l, brightnessMax, speedMax);
    if (current_.directions != DirectionButtons::None) { // as the page shows it for this family
        const Direction d = current_.checkedDirection;
        s.direction = d == Direction::Left    ? PreviewDirection::Left
                      : d == Direction::Right ? PreviewDirection::Right
                      : d == Direction::Up    ? PreviewDirection::Up
                                              : PreviewDirection::Down;
    }
    return s;
}

LightModeView LightModeEditor::ViewOf(const LightData& l) const
{
    const int f = l.config_func;
    LightModeView v;
    v.mode = l.mode;
    v.configFunc = f;
    if (f & Func::CustomColours)
        v.pictureMode = PictureMode::Paint;
    else if (f & (Func::Music | Func::Screen))
        v.pictureMode = PictureMode::Music;
    if (f & Func::Brightness)
        v.brightness = l.brightness;
    if (f & Func::Speed)
        v.speed = l.speed;
    // Shown as each family stores it (family A: left 0, right 1; family B: left 1, right 2).
    if (f & Func::DirectionLeftRight) {
        v.directions = DirectionButtons::LeftRight;
        v.checkedDirection = l.direction == (familyB_ ? 1 : 0) ? Direction::Left : Direction::Right;
    } else if (f & Func::DirectionUpDown) {
        v.directions = DirectionButtons::UpDown;
        v.checkedDirection = l.direction == 2 ? Direction::Up : Direction::Down;
    }
    const auto colour = static_cast<std::uint32_t>(l.color_value) & 0xFFFFFF;
    if (f & Func::SingleColour) {
        v.singleColour = colour;
        v.fullColour = l.colorful == 1;
    }
    if (f & Func::ColourPanel)
        v.panelColour = l.colorful == 1 ? kRed : colour;
    const int groups[3] = {Func::Presets1, Func::Presets2, Func::Presets3};
    for (int g = 0; g < 3; ++g)
        if (f & groups[g])
            v.presets[g] = l.colorindex;
    v.customColours = (f & Func::CustomColours) != 0;
    v.music = (f & Func::Music) != 0;
    v.screen = (f & Func::Screen) != 0;
    if (f & Func::Zones) {
        std::array<int, 6> ids{};
        const auto choices = ZoneChoices(l);
        for (int z = 0; z < 6; ++z)
            ids[z] = kZoneFirst[z] + std::clamp(choices[z], 0, kZoneChoices - 1);
        v.zones = ids;
    }
    return v;
}

std::optional<LightModeView> LightModeEditor::ShowLightMode(int mode)
{
    LightData light;
    if (!store_.GetLight(kLightProfile, mode, light))
        return std::nullopt;
    store_.SetActiveLight(kLightProfile, mode);
    SetCurrent(ViewOf(light));
    return current_;
}

void LightModeEditor::SetCurrent(const LightModeView& view)
{
    current_ = view;
    sharedMode_ = view.mode;
}

std::optional<LightModeView> LightModeEditor::ChooseLightMode(int mode)
{
    auto view = ShowLightMode(mode);
    if (!view || view->music || view->screen)
        return view;
    host_.RequestLightingMode();
    queues_.PushTask(device::Task::UploadLighting);
    host_.ShowWaitDialog();
    return view;
}

bool LightModeEditor::Update(const LightData& light)
{
    const bool ok = store_.UpdateLight(kLightProfile, light.mode, light);
    const bool full = current_.fullColour;
    const auto single = current_.singleColour;
    const auto panel = current_.panelColour;
    current_ = ViewOf(light);
    // The colour controls keep what the user set; the stored row only decides what is shown
    // when the mode is entered again.
    current_.fullColour = full;
    current_.singleColour = single;
    current_.panelColour = panel;
    return ok;
}

void LightModeEditor::RequestUpload(bool whenIdle)
{
    if (whenIdle) {
        if (!queues_.TaskQueueEmpty())
            return;
        queues_.PushTask(device::Task::UploadLighting);
        host_.ShowWaitDialog();
        return;
    }
    queues_.PushTask(device::Task::UploadLighting);
}

void LightModeEditor::SetBrightness(int position)
{
    LightData l;
    if (!Current(l))
        return;
    l.brightness = position;
    if (Update(l))
        RequestUpload(true);
}

void LightModeEditor::SetSpeed(int position)
{
    LightData l;
    if (!Current(l))
        return;
    l.speed = position;
    if (Update(l))
        RequestUpload(true);
}

void LightModeEditor::SetDirection(Direction d)
{
    LightData l;
    // Up and down only show the stored value: which values they mean is not known.
    if (!Current(l) || d == Direction::Up || d == Direction::Down)
        return;
    l.direction = (d == Direction::Left ? 0 : 1) + (familyB_ ? 1 : 0);
    if (Update(l))
        RequestUpload(true);
}

void LightModeEditor::ChoosePreset(int group, int index)
{
    LightData l;
    if (!Current(l) || group < 0 || group > 2 || index < 0 || index > 7)
        return;
    l.colorindex = index;
    if (Update(l))
        RequestUpload(true);
}

void LightModeEditor::SetFullColour(bool ticked, bool byBox)
{
    LightData l;
    if (!Current(l))
        return;
    l.colorful = ticked ? 1 : 0;
    current_.fullColour = ticked;
    if (!ticked && byBox) {
        l.color_value = static_cast<int>(kRed);
        current_.singleColour = kRed;
        if (current_.panelColour)
            current_.panelColour = kRed;
    }
    if (Update(l))
        RequestUpload(false);
}

void LightModeEditor::ChooseZone(int id)
{
    LightData l;
    if (!Current(l))
        return;
    for (int z = 0; z < 6; ++z) {
        const int choice = id - kZoneFirst[z];
        if (choice < 0 || choice >= kZoneChoices)
            continue;
        switch (z) {
        case 0:
        case 5: l.speed = WithNibble(l.speed, true, choice); break;
        case 1: l.direction = WithNibble(l.direction, false, choice); break;
        case 2: l.direction = WithNibble(l.direction, true, choice); break;
        case 3: l.colorindex = WithNibble(l.colorindex, false, choice); break;
        default: l.colorindex = WithNibble(l.colorindex, true, choice); break;
        }
        if (Update(l))
            RequestUpload(false);
        return;
    }
}

void LightModeEditor::ApplyColour(std::uint32_t colour)
{
    LightData l;
    if (!Current(l))
        return;
    colour &= 0xFFFFFF;
    l.color_value = static_cast<int>(colour);
    if (current_.singleColour)
        current_.singleColour = colour;
    if (current_.panelColour)
        current_.panelColour = colour;
    if (current_.customColours) { // only the paint colour changes; painting sends
        Update(l);
        return;
    }
    // A chosen colour ends full-colour cycling; one upload carries both changes.
    if (current_.fullColour) {
        l.colorful = 0;
        current_.fullColour = false;
    }
    if (Update(l))
        RequestUpload(false);
}

bool LightModeEditor::SaveCustomColours(const std::vector<std::pair<int, std::uint32_t>>& keys)
{
    std::vector<KeyLightData> rows;
    rows.reserve(keys.size());
    for (const auto& [code, colour] : keys)
        rows.push_back({0, kLightProfile, DataStore::kCustomLightId, code, static_cast<int>(colour & 0xFFFFFF)});
    if (!store_.ReplaceKeyLights(rows))
        return false;
    queues_.PushTask(device::Task::UploadColours);
    host_.ShowWaitDialog();
    return true;
}

std::vector<std::pair<int, std::uint32_t>> LightModeEditor::StoredColours(int slot) const
{
    std::vector<KeyLightData> rows;
    store_.GetKeyLights(DataStore::kCustomLightId + std::clamp(slot, 0, 2), rows);
    std::vector<std::pair<int, std::uint32_t>> out;
    for (const KeyLightData& r : rows)
        out.emplace_back(r.key_code, static_cast<std::uint32_t>(r.key_rgb) & 0xFFFFFF);
    return out;
}

std::optional<std::vector<std::pair<int, std::uint32_t>>> LightModeEditor::SelectCustomSlot(int slot)
{
    if (slot < 0 || slot > 2)
        return std::nullopt;
    sharedSlot_ = slot; // uploads of a custom mode carry it
    if (familyB_ || current_.mode == 0)
        return std::nullopt;
    host_.SelectCustomLighting(current_.mode, slot);
    return StoredColours(slot);
}

} // namespace keystead::lighting
