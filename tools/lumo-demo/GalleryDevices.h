#pragma once
#include "lumo/Types.h"

namespace Demo {

// The gallery of the device controls: the key function picker, the profile and macro-event
// lists, the device list, battery gauges and the upgrade and download buttons, each in the
// states the program puts them in. Returns the process exit code.
int RunDeviceGallery(int closeAfterMs, const char* shotPath);

} // namespace Demo
