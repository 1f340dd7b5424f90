#pragma once
#include "devicedesc/ProductConfig.h"

#include <vector>

// The keyboard model picked last in the device list, kept in the settings ("device_type"), so
// that the next start loads it instead of the default model.
namespace keystead::shell {

// The model to load at start: the one picked last while the product configuration still lists
// it, else `fallback`.
int StartDeviceType(const std::vector<devicedesc::DeviceEntry>& keyboards,
    int fallback = devicedesc::ProductConfigHooks::kDefaultDeviceType);
// Remembers the pick; 0 forgets it (the default model is loaded again).
void RememberPickedModel(int deviceType);

} // namespace keystead::shell
