/*
 * Reads and writes the music layer's settings in the DataStore, copying four MusicLayerData fields
 * to and from MusicSettings.
 */
#include "lighting/MusicLayer.h"

#include "store/DataStore.h"

using keystead::store::DataStore;
using keystead::store::MusicLayerData;

namespace keystead::lighting {

int DefaultBarScheme(bool rgbKeyboard) { return rgbKeyboard ? 17 : 1; }

MusicSettings LoadMusicLayer(DataStore& store, bool rgbKeyboard, const std::wstring& name)
{
    // An empty store gets one layer added and selected first, so the read below normally finds a
    // row.
    if (store.CountMusicLayers() == 0) {
        store.AddMusicLayer(name, DefaultBarScheme(rgbKeyboard));
        store.SelectMusicLayer();
    }
    MusicSettings settings;
    settings.foremode = DefaultBarScheme(rgbKeyboard);
    MusicLayerData layer;
    const int selected = store.GetSelectedMusicLayer();
    // A selection of 0 falls back to kMusicLayerId; on failure only foremode is set, to the
    // default scheme.
    if (!store.GetMusicLayer(selected != 0 ? selected : kMusicLayerId, layer))
        return settings;
    settings.foremode = layer.foremode;
    settings.gain = layer.fore_amplitude;
    settings.backmode = layer.backmode;
    settings.brightness = layer.backb_right;
    return settings;
}

bool StoreMusicLayer(DataStore& store, const MusicSettings& settings)
{
    MusicLayerData layer;
    // Writes always go to kMusicLayerId, whatever is selected; a missing row gives false and is
    // not added.
    if (!store.GetMusicLayer(kMusicLayerId, layer))
        return false;
    layer.foremode = settings.foremode;
    layer.fore_amplitude = settings.gain;
    layer.backmode = settings.backmode;
    layer.backb_right = settings.brightness;
    return store.UpdateMusicLayer(layer);
}

} // namespace keystead::lighting
