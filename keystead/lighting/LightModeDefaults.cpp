/*
 * Seeds a model's database with its starting lighting rows and music layer, each only when the
 * store has none, so existing rows are left as they are. Both functions report whether they added
 * anything.
 */
#include "lighting/LightModeDefaults.h"

#include "devicedesc/DeviceConfig.h"
#include "base/Language.h"
#include "store/DataStore.h"

using keystead::base::GetLanguageText;
using keystead::store::DataStore;
using keystead::store::LightData;

namespace keystead::lighting {

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LightModeEntry;

namespace {
constexpr int kMusicLayerNameText = 101;
constexpr int kRainbowScheme = 17;  // rainbow around the centre
constexpr int kWhiteScheme = 1;
} // namespace

bool EnsureLightModes(DataStore& store, const DeviceLayout& layout)
{
    // Any existing row of profile 1 stops the seeding, even when the store holds fewer modes than
    // the layout lists.
    if (store.CountLights(kLightProfile) != 0)
        return false;
    for (const LightModeEntry& e : layout.lightModes) {
        LightData row;
        row.profile = kLightProfile;
        row.name = e.name;
        row.mode = e.mode;
        // Every mode starts with the layout's brightness and speed and the same fixed fields
        // below; only name, mode and config_func differ between modes.
        row.brightness = layout.defaultBrightness;
        row.speed = layout.defaultSpeed;
        row.direction = 0;
        row.colorful = 1;
        row.colorindex = 0;
        row.color_value = 255;
        row.config_func = e.configFunc;
        row.reserved = 0;
        row.status = 0;
        store.AddLight(row);
    }
    store.SetActiveLight(kLightProfile, layout.defaultMode);
    return true;
}

bool EnsureMusicLayer(DataStore& store, bool rgbKeyboard)
{
    if (store.CountMusicLayers() != 0)
        return false;
    // A full-RGB keyboard gets the rainbow scheme and any other the white one; the name is the
    // language text current when the layer is created.
    store.AddMusicLayer(GetLanguageText(kMusicLayerNameText), rgbKeyboard ? kRainbowScheme : kWhiteScheme);
    store.SelectMusicLayer();
    return true;
}

} // namespace keystead::lighting
