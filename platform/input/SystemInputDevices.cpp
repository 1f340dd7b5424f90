/*
 * Factories that return the evdev filter for the given keyboard ids and the uinput virtual device
 * behind their interfaces; each call makes a new instance.
 */
#include "platform/input/SystemInputDevices.h"

#include "platform/input/EvdevFilterDevice.h"
#include "platform/input/UinputVirtualDevice.h"

namespace platform {

std::unique_ptr<FilterDevice> MakeSystemFilterDevice(std::vector<UsbId> keyboards)
{
    return std::make_unique<EvdevFilterDevice>(std::move(keyboards));
}

std::unique_ptr<VirtualHidDevice> MakeSystemVirtualHidDevice() { return std::make_unique<UinputVirtualDevice>(); }

} // namespace platform
