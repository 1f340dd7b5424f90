#pragma once
#include <string>

#include "lighting/Visualizer.h"

namespace keystead::store { class DataStore; }

// The stored music layer (layer 1): the bar and background schemes, the gain and the background
// brightness of the music lighting.
namespace keystead::lighting {

inline constexpr int kMusicLayerId = 1;

// Bar scheme of a new layer: the rotating rainbow on full-colour keyboards, white otherwise.
int DefaultBarScheme(bool rgbKeyboard);

// The selected layer's settings; a store without a layer first gets one with the defaults
// (named `name`), marked selected. Defaults when the store cannot be read.
MusicSettings LoadMusicLayer(store::DataStore& store, bool rgbKeyboard, const std::wstring& name);

// `settings` into layer 1; false when the layer cannot be read or written.
bool StoreMusicLayer(store::DataStore& store, const MusicSettings& settings);

} // namespace keystead::lighting
