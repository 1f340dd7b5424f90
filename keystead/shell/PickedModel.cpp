/*
 * Reads and writes the last picked keyboard model in the settings under "device_type", falling
 * back when that model is no longer listed.
 */
#include "shell/PickedModel.h"

#include "shell/Settings.h"

#include <string>

namespace keystead::shell {

namespace {
constexpr wchar_t kPickedModel[] = L"device_type";
}

int StartDeviceType(const std::vector<devicedesc::DeviceEntry>& keyboards, int fallback)
{
    const int picked = ReadRegistryInt(kPickedModel);
    // A 0 means nothing is stored or the pick was forgotten, so it also falls back.
    return picked != 0 && devicedesc::FindKeyboardByType(keyboards, picked) ? picked : fallback;
}

void RememberPickedModel(int deviceType)
{
    WriteRegistryString(kPickedModel, std::to_wstring(deviceType));
}

} // namespace keystead::shell
