/*
 * Keeps the lighting page's current mode and turns each control change into a stored row and, for
 * most setters, a queued lighting upload. LoadLightModes seeds and lists the modes and shows the
 * active one; ShowLightMode and ChooseLightMode set m_current, a view that ViewOf derives from the
 * stored row. Each setter rereads that row through Current, does nothing while no mode is current,
 * and writes through Update. It then calls RequestUpload, which either queues only on an empty
 * task queue and shows the wait dialog, or queues at once. Colour-grid area choices are packed as
 * nibbles into speed, direction and colorindex.
 */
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

using keystead::store::DataStore;
using keystead::store::KeyLightData;
using keystead::store::LightData;

using keystead::devicedesc::DeviceLayout;

namespace keystead::lighting {

namespace {

// Control ids of the six colour-grid areas; each area owns seven consecutive ids from its first,
// so area 1 spans 158 to 164 and area 6 spans 198 to 204.
constexpr int kZoneFirst[6] = {158, 166, 174, 182, 190, 198};
constexpr int kZoneChoices = 7;

// The stored choice of each colour-grid area (areas 1 and 6 share the high nibble of speed).
std::array<int, 6> ZoneChoices(const LightData& l)
{
    // Example: speed 0x35 gives areas 1 and 6 the choice 3; direction 0x21 gives area 2 choice 1
    // and area 3 choice 2.
    return {l.speed >> 4 & 0xF, l.direction & 0xF, l.direction >> 4 & 0xF,
            l.colorindex & 0xF, l.colorindex >> 4 & 0xF, l.speed >> 4 & 0xF};
}

int WithNibble(int value, bool high, int nibble)
{
    // Replaces one nibble and keeps the rest: value 0x35 with nibble 2 becomes 0x25 for the high
    // nibble and 0x32 for the low one.
    return high ? (value & ~0xF0) | (nibble << 4) : (value & ~0x0F) | nibble;
}

} // namespace

ColourField ReadColourField(const std::wstring& text)
{
    ColourField f;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // Cleared first so that an ERANGE left by an earlier call cannot force a rewrite.
    errno = 0;
    const long v = std::wcstol(begin, &end, 10);
    if (end == begin) { // no number: 0, and the field shows it unless the user emptied it
        f.rewrite = !text.empty();
        return f;
    }
    f.value = static_cast<int>(std::clamp<long>(v, 0, 255));
    // The field is rewritten when text follows the digits or the number was clamped or overflowed:
    // "12a" gives 12 and a rewrite, "300" gives 255 and a rewrite, "-4" gives 0 and a rewrite, and
    // "42" stays as typed.
    f.rewrite = *end != L'\0' || f.value != v || errno == ERANGE;
    return f;
}

LightModeEditor::LightModeEditor(DataStore& store, device::WorkerQueues& queues, LightingHost& host)
    : m_store(store), m_queues(queues), m_host(host)
{
}

void LightModeEditor::SetModel(int deviceType, int connectionMode)
{
    // Family B stores directions one higher than family A, and both ViewOf and SetDirection follow
    // this.
    m_familyB = device::FamilyOf(deviceType) == device::Family::B;
    m_connectionMode = connectionMode;
}

std::vector<LightModeItem> LightModeEditor::LoadLightModes(const DeviceLayout& layout)
{
    // Seeding first means a fresh database lists the layout's modes rather than nothing.
    EnsureLightModes(m_store, layout);
    std::vector<LightData> lights;
    m_store.GetLights(kLightProfile, lights);
    std::vector<LightModeItem> items;
    for (const LightData& l : lights) {
        // Over a receiver the keyboard cannot follow music.
        if ((m_connectionMode == 1 || m_connectionMode == 2) && l.config_func == Func::Music)
            continue;
        // The list number is read from the stored name; a name that does not start with digits
        // gives 0.
        items.push_back({static_cast<int>(std::wcstol(l.name.c_str(), nullptr, 10)), l.mode});
    }
    // The view is cleared first, so when the active mode was filtered out (a music mode over a
    // receiver), no mode stays current and every setter does nothing.
    SetCurrent(LightModeView{});
    const int active = m_store.GetActiveLightMode(kLightProfile);
    if (std::any_of(items.begin(), items.end(), [&](const LightModeItem& i) { return i.mode == active; }))
        ShowLightMode(active);
    return items;
}

bool LightModeEditor::Current(LightData& light) const
{
    // Mode 0 means no current mode; the row is read from the store on each call rather than kept.
    return m_current.mode != 0 && m_store.GetLight(kLightProfile, m_current.mode, light);
}

std::optional<PreviewSettings> LightModeEditor::Preview(int brightnessMax, int speedMax) const
{
    LightData l;
    if (!Current(l))
        return std::nullopt;
    PreviewSettings s = PreviewSettingsFrom(l, brightnessMax, speedMax);
    if (m_current.directions != DirectionButtons::None) { // as the page shows it for this family
        const Direction d = m_current.checkedDirection;
        // Any direction other than left, right or up maps to down.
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
    // Custom colours take precedence: a mode flagged for both custom colours and music shows the
    // paint picture.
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
        // Family A treats direction 0 as left and anything else as right; family B treats 1 as
        // left. Up is checked only for direction 2.
        v.checkedDirection = l.direction == (m_familyB ? 1 : 0) ? Direction::Left : Direction::Right;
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
    if (!m_store.GetLight(kLightProfile, mode, light))
        return std::nullopt;
    // Showing a mode also stores it as the active one, so LoadLightModes shows it next time.
    m_store.SetActiveLight(kLightProfile, mode);
    SetCurrent(ViewOf(light));
    return m_current;
}

void LightModeEditor::SetCurrent(const LightModeView& view)
{
    m_current = view;
    m_sharedMode = view.mode;
}

std::optional<LightModeView> LightModeEditor::ChooseLightMode(int mode)
{
    auto view = ShowLightMode(mode);
    // Music and screen modes queue no upload here, and a missing mode returns empty without
    // touching the host.
    if (!view || view->music || view->screen)
        return view;
    m_host.RequestLightingMode();
    m_queues.PushTask(device::Task::UploadLighting);
    m_host.ShowWaitDialog();
    return view;
}

bool LightModeEditor::Update(const LightData& light)
{
    // The store result is returned, but the view is rebuilt from the edited row even when the
    // write failed.
    const bool ok = m_store.UpdateLight(kLightProfile, light.mode, light);
    const bool full = m_current.fullColour;
    const auto single = m_current.singleColour;
    const auto panel = m_current.panelColour;
    m_current = ViewOf(light);
    // The colour controls keep what the user set; the stored row only decides what is shown
    // when the mode is entered again.
    m_current.fullColour = full;
    m_current.singleColour = single;
    m_current.panelColour = panel;
    return ok;
}

void LightModeEditor::RequestUpload(bool whenIdle)
{
    // Idle requests are dropped while any task waits, so dragging a slider across many positions
    // does not queue one upload per position.
    if (whenIdle) {
        if (!m_queues.TaskQueueEmpty())
            return;
        m_queues.PushTask(device::Task::UploadLighting);
        m_host.ShowWaitDialog();
        return;
    }
    // Immediate requests always queue, without the wait dialog.
    m_queues.PushTask(device::Task::UploadLighting);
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
    // Example: right on family B stores 1 + 1 = 2, which ViewOf reads back as right.
    l.direction = (d == Direction::Left ? 0 : 1) + (m_familyB ? 1 : 0);
    if (Update(l))
        RequestUpload(true);
}

void LightModeEditor::ChoosePreset(int group, int index)
{
    LightData l;
    // The group only bounds the check; every group writes the same colorindex.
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
    m_current.fullColour = ticked;
    // Only unticking through the box resets the colour to kRed; other unticks keep the stored
    // colour.
    if (!ticked && byBox) {
        l.color_value = static_cast<int>(kRed);
        m_current.singleColour = kRed;
        if (m_current.panelColour)
            m_current.panelColour = kRed;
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
        // The first area whose id range holds id wins: id 176 lies in area 3's range (174 to 180)
        // as choice 2 and sets the high nibble of direction. An id outside every range changes
        // nothing.
        const int choice = id - kZoneFirst[z];
        if (choice < 0 || choice >= kZoneChoices)
            continue;
        switch (z) {
        case 0:
        // Areas 1 and 6 both write the high nibble of speed, so a choice in either shows in both.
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
    // The top byte is dropped before the colour reaches the row or the view.
    colour &= 0xFFFFFF;
    l.color_value = static_cast<int>(colour);
    if (m_current.singleColour)
        m_current.singleColour = colour;
    if (m_current.panelColour)
        m_current.panelColour = colour;
    if (m_current.customColours) { // only the paint colour changes; painting sends
        Update(l);
        return;
    }
    // A chosen colour ends full-colour cycling; one upload carries both changes.
    if (m_current.fullColour) {
        l.colorful = 0;
        m_current.fullColour = false;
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
    if (!m_store.ReplaceKeyLights(rows))
        return false;
    m_queues.PushTask(device::Task::UploadColours);
    m_host.ShowWaitDialog();
    return true;
}

std::vector<std::pair<int, std::uint32_t>> LightModeEditor::StoredColours(int slot) const
{
    std::vector<KeyLightData> rows;
    // Out-of-range slots are clamped: slot 5 reads kCustomLightId + 2, and slot -1 reads
    // kCustomLightId itself.
    m_store.GetKeyLights(DataStore::kCustomLightId + std::clamp(slot, 0, 2), rows);
    std::vector<std::pair<int, std::uint32_t>> out;
    for (const KeyLightData& r : rows)
        out.emplace_back(r.key_code, static_cast<std::uint32_t>(r.key_rgb) & 0xFFFFFF);
    return out;
}

std::optional<std::vector<std::pair<int, std::uint32_t>>> LightModeEditor::SelectCustomSlot(int slot)
{
    if (slot < 0 || slot > 2)
        return std::nullopt;
    m_sharedSlot = slot; // uploads of a custom mode carry it
    // The slot is recorded even for family B or with no current mode, but only family A with a
    // current mode selects it on the host and gets its colours back.
    if (m_familyB || m_current.mode == 0)
        return std::nullopt;
    m_host.SelectCustomLighting(m_current.mode, slot);
    return StoredColours(slot);
}

} // namespace keystead::lighting
