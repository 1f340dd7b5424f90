/*
 * Sends the data store's key assignments, macros, lighting and colours to the keyboard over a
 * DeviceLink. Family A uses output reports; family B uses feature or framed reports. Each sequence
 * reads rows from the store, encodes them with the table and slot builders, and writes report by
 * report with pauses from the link's clock, returning as soon as the link stops being usable.
 * UploadKeyMapOutput writes its slots before the key map, which refers to the slot numbers
 * recorded in keyToSlot. Family A numbers slots from 0, family B from 1.
 */
#include "device/Uploads.h"

#include <algorithm>

#include "device/FeatureCommands.h"
#include "device/MacroSlots.h"
#include "device/OutputCommands.h"
#include "keycodes/KeyFunction.h"
#include "store/DataStore.h"

using keystead::store::DataStore;
using keystead::store::KeyLightData;
using keystead::store::KeyMacroData;
using keystead::store::LightData;
using keystead::store::MacroRecordData;

namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::SystemShortcut;
using keystead::keycodes::VirtualKeyToCode;

namespace keystead::device {
namespace {

// Record types of a macro's key-down and key-up events; records of any other type are not
// uploaded.
constexpr int kMacroEventDown = 2;
constexpr int kMacroEventUp = 3;
constexpr int kLightingProfile = 1;
constexpr int kStreamChunkPauseMs = 1;

// The key-down and key-up events of a macro, in record_index order, as slot events.
std::vector<SlotEvent> MacroSlotEvents(DataStore& store, int macroId)
{
    std::vector<MacroRecordData> records;
    store.GetMacroEvents(macroId, records);
    std::vector<SlotEvent> events;
    for (const MacroRecordData& r : records) {
        if (r.type != kMacroEventDown && r.type != kMacroEventUp)
            continue;
        // Only the low byte of the translated code is kept as the usage.
        events.push_back({static_cast<std::uint8_t>(VirtualKeyToCode(r.value) & 0xFF), r.type == kMacroEventUp,
            r.delay_time});
    }
    return events;
}

std::optional<int> PlayTimes(DataStore& store, int macroId)
{
    int playTimes = 0;
    // Nothing when the store has no play count; both families then play the macro once.
    if (!store.GetMacroPlayTimes(macroId, playTimes))
        return std::nullopt;
    return playTimes;
}

bool CurrentLight(DataStore& store, const UploadSession& s, LightData& light)
{
    // A session lightMode of 0 means the store's active mode for lighting profile 1.
    const int mode = s.lightMode != 0 ? s.lightMode : store.GetActiveLightMode(kLightingProfile);
    return store.GetLight(kLightingProfile, mode, light);
}

// A family-B macro-slot transfer: 28 feature reports, each after the 16 ms feature pause.
void SendMacroSlotB(DeviceLink& link, const MacroSlotPayload& payload)
{
    // Stops mid-transfer once the link is unusable, leaving the remaining chunks unsent.
    for (int chunk = 0; chunk < kMacroSlotChunks && link.IsUsable(); ++chunk)
        link.SendFeature(BuildMacroSlotChunk(payload, chunk));
}

// Function slot from the key's stored assignment: freed without one or with a value below 1.
void SetFunctionSlot(DeviceLink& link, DataStore& store, const UploadSession& s, int slot, int keyCode)
{
    KeyMacroData key;
    // The function value goes as its low byte: 300 becomes 44.
    if (!store.GetKeyAssignment(s.profile, s.layer, keyCode, key) || key.macro_value < 1)
        link.SendFeature(BuildFunctionSlot(slot, 0, 0));
    else
        link.SendFeature(BuildFunctionSlot(slot, keyCode, key.macro_value & 0xFF));
}

} // namespace

Family FamilyOf(int deviceType)
{
    // Device types up to 200 are family A, 201-299 family B, and anything above has no command
    // family.
    if (deviceType <= 200)
        return Family::A;
    if (deviceType <= 299)
        return Family::B;
    return Family::None;
}

LightingParams LightingFrom(const LightData& light, int option)
{
    return LightingParams{light.mode, light.brightness, light.speed, light.direction, light.colorful,
        light.colorindex, static_cast<std::uint32_t>(light.color_value), light.config_func, option};
}

void UploadKeyMapOutput(DeviceLink& link, DataStore& store, const UploadSession& s, KeyToSlotMap& keyToSlot)
{
    platform::Clock& clock = link.Clock();
    // Cleared first, so after an early return the map holds only the slots recorded so far.
    keyToSlot.clear();
    std::vector<KeyMacroData> rows;
    store.GetLayerAssignments(s.profile, s.layer, rows);

    // 1. Macro slots, then shortcut slots; the first failed chunk ends both.
    int slot = 0;
    bool failed = false;
    for (const KeyMacroData& row : rows) {
        if (row.macro_type != KeyKind::Macro)
            continue;
        const std::vector<SlotEvent> events = MacroSlotEvents(store, row.macro_value);
        const auto chunks = BuildMacroSlotChunksA(slot, PlayTimes(store, row.macro_value), events);
        if (!link.IsUsable())
            return;
        // 10 ms before each macro, then 100 ms before each of its chunks.
        clock.SleepMs(10);
        for (const OutputReport& chunk : chunks) {
            clock.SleepMs(100);
            if (!link.WriteReport(chunk)) {
                failed = true;
                break;
            }
        }
        if (failed)
            break;
        // Recorded only after every chunk of the slot was written. Slot numbers run on from macros
        // into shortcuts, so two macros and a shortcut take 0, 1 and 2.
        keyToSlot[row.key_code] = slot++;
    }
    for (const KeyMacroData& row : rows) {
        if (failed)
            break;
        if (row.macro_type != KeyKind::Shortcut)
            continue;
        if (!link.IsUsable())
            return;
        clock.SleepMs(10);
        // A shortcut slot takes one report and is recorded in keyToSlot without looking at the
        // write's result.
        link.WriteReport(BuildShortcutSlotA(slot, SystemShortcut(row.macro_value)));
        keyToSlot[row.key_code] = slot++;
    }

    // 2. and 3. The key map, whatever became of the slots.
    if (!link.IsUsable())
        return;
    // The key map goes out even after a failed slot; keys left out of keyToSlot are then encoded
    // by BuildKeyMap without a slot reference.
    clock.SleepMs(20);
    std::vector<KeyMapEntry> entries;
    for (const KeyMacroData& row : rows)
        entries.push_back({row.key_code, row.macro_type, row.macro_value});
    for (const OutputReport& chunk : BuildKeyMapChunks(BuildKeyMap(entries, s.keyPositions, keyToSlot))) {
        if (!link.IsUsable())
            return;
        clock.SleepMs(10);
        link.WriteReport(chunk);
    }
}

void UploadKeySlots(DeviceLink& link, DataStore& store, const UploadSession& s)
{
    platform::Clock& clock = link.Clock();
    SlotTable table{};
    link.ReadSlotTable(table);
    // Every slot the keyboard reports as occupied is freed before new slots are written, so no
    // slot keeps an assignment this layer no longer has.
    for (int slot = 1; slot <= kMacroSlotCount; ++slot) {
        if (MacroSlotKey(table, slot) == 0)
            continue;
        if (!link.IsUsable())
            return;
        clock.SleepMs(16);
        SendMacroSlotB(link, BuildFreedSlotPayloadB(slot));
    }
    for (int slot = 1; slot <= kFunctionSlotCount; ++slot) {
        if (FunctionSlotKey(table, slot) == 0)
            continue;
        if (!link.IsUsable())
            return;
        clock.SleepMs(16);
        link.SendFeature(BuildFunctionSlot(slot, 0, 0));
    }

    std::vector<KeyMacroData> rows;
    store.GetLayerAssignments(s.profile, s.layer, rows);
    int macroSlot = 1;
    int functionSlot = 1;
    // Slots are handed out in row order from 1 with separate counters: rows of kinds macro,
    // another non-default kind and shortcut get macro slot 1, function slot 1 and macro slot 2.
    for (const KeyMacroData& row : rows) {
        if (row.macro_type == KeyKind::Default)
            continue;
        if (!link.IsUsable())
            return;
        clock.SleepMs(16);
        if (row.macro_type == KeyKind::Macro) {
            const int playTimes = PlayTimes(store, row.macro_value).value_or(1);
            const std::vector<SlotEvent> events = MacroSlotEvents(store, row.macro_value);
            SendMacroSlotB(link, BuildMacroPayloadB(macroSlot++, row.key_code, playTimes, events));
        } else if (row.macro_type == KeyKind::Shortcut) {
            SendMacroSlotB(link, BuildShortcutPayloadB(macroSlot++, row.key_code, SystemShortcut(row.macro_value)));
        } else {
            SetFunctionSlot(link, store, s, functionSlot++, row.key_code);
        }
    }
}

void UploadLightingOutput(DeviceLink& link, DataStore& store, const UploadSession& s, std::atomic<bool>& paramsSent)
{
    LightData light;
    if (!CurrentLight(store, s, light))
        return;
    // exchange makes the first call on this flag send only the mode report, while every later call
    // sends the full parameters; two concurrent first calls cannot both send the mode.
    if (!paramsSent.exchange(true)) {
        link.WriteReport(BuildLightingModeOutput(light.mode));
    } else {
        link.WriteReport(BuildLightingParamsOutput(LightingFrom(light, s.lightOption)));
    }
}

void UploadLightingFeature(DeviceLink& link, DataStore& store, const UploadSession& s)
{
    LightData light;
    if (!CurrentLight(store, s, light))
        return;
    const LightingParams params = LightingFrom(light, s.lightOption);
    // Connection mode 0 uses a feature report; any other mode sends the parameters framed.
    if (s.connectionMode == 0)
        link.SendFeature(BuildLightingFeature(params));
    else
        link.WriteFramedReport(BuildFramedLighting(params));
}

void UploadCustomColours(DeviceLink& link, DataStore& store, const UploadSession& s)
{
    std::vector<KeyLightData> rows;
    store.GetKeyLights(DataStore::kCustomLightId, rows);
    std::vector<KeyColour> colours;
    for (const KeyLightData& row : rows)
        colours.push_back({row.key_code, static_cast<std::uint32_t>(row.key_rgb)});
    // Each chunk waits 1 ms, and the first failed write ends the upload.
    for (const OutputReport& chunk : BuildCustomColourChunks(BuildCustomColourTable(colours, s.keyPositions))) {
        if (!link.IsUsable())
            return;
        link.Clock().SleepMs(1);
        if (!link.WriteReport(chunk))
            return;
    }
}

bool ResetKeyboard(DeviceLink& link, const UploadSession& s)
{
    platform::Clock& clock = link.Clock();
    // Returns false only for device types without a family. A family-B reset in a non-zero
    // connection mode is two framed parts 1600 ms apart, the second skipped if the link became
    // unusable.
    switch (FamilyOf(s.deviceType)) {
    case Family::A:
        link.WriteReport(BuildFactoryResetOutput());
        clock.SleepMs(100);
        return true;
    case Family::B:
        if (s.connectionMode == 0) {
            link.SendFeature(BuildFactoryResetFeature());
            clock.SleepMs(100);
        } else {
            link.WriteFramedReport(BuildFramedResetPart1());
            if (link.IsUsable()) {
                clock.SleepMs(1600);
                link.WriteFramedReport(BuildFramedResetPart2());
            }
        }
        return true;
    case Family::None:
        break;
    }
    return false;
}

bool StreamColours(DeviceLink& link, const UploadSession& s, const std::vector<KeyColour>& colours)
{
    // Only connection mode 0 streams; other modes, and frames without any colour value of 2 or
    // more, count as success with nothing sent.
    if (s.connectionMode != 0)
        return true;
    const bool lit = std::any_of(colours.begin(), colours.end(), [](const KeyColour& k) { return k.colour >= 2; });
    if (!lit)
        return true;
    platform::Clock& clock = link.Clock();
    // The start report goes once per link. If it fails, the flag stays clear so the next frame
    // tries again, and this frame returns false even when every chunk succeeds.
    if (!link.StreamStarted() && link.WriteReport(BuildStreamStart())) {
        link.MarkStreamStarted();
        clock.SleepMs(kStreamChunkPauseMs);
    }
    // A failed chunk does not stop the frame: the keyboard still gets the rest of the picture.
    bool sent = link.StreamStarted();
    // Each chunk goes 1 ms after the stream's last report, not 1 ms after waking: the first
    // chunk of a frame, a worker cycle after the last frame's, has waited long enough already,
    // so a frame costs the worker five wake-ups instead of six, and no pause is shorter.
    for (const OutputReport& chunk : BuildColourStreamChunks(BuildColourStreamTable(colours, s.keyPositions))) {
        if (!link.IsUsable())
            return false;
        clock.SleepUntilMicros(link.LastStreamReportMicros() + kStreamChunkPauseMs * 1000);
        // Doing the write before testing sent keeps later chunks going after a failure.
        sent = link.WriteStreamReport(chunk) && sent;
    }
    return sent;
}

void SelectCustomLighting(DeviceLink& link, DataStore& store, int mode, int option)
{
    LightData light;
    if (!store.GetLight(kLightingProfile, mode, light))
        return;
    // Mode, brightness and speed come from the stored light of profile 1; nothing is sent when
    // that mode has no stored light.
    link.SendFeature(BuildCustomLightingSelect(light.mode, light.brightness, light.speed, option));
}

bool SendMusicLevel(DeviceLink& link, int effect, int colourNumber, double amplitude, double gain)
{
    return link.SendFeatureNow(BuildMusicLevel(effect, colourNumber, MusicLevel(amplitude, gain)));
}

int ReadKeyboardFirmware(DeviceLink& link)
{
    int version = -1;
    // -1 stands for a failed read.
    if (!link.ReadFirmwareVersion(version))
        return -1;
    return version;
}

} // namespace keystead::device
