#pragma once
#include "platform/input/FilterDevice.h"
#include "platform/input/UsbId.h"
#include "platform/input/VirtualHidDevice.h"

#include <memory>
#include <vector>

// The system's keyboard filter and virtual device behind their interfaces, so callers never
// depend on how this system provides them.
namespace platform {

// The filter of the given keyboards (their event nodes, grabbed and mirrored).
std::unique_ptr<FilterDevice> MakeSystemFilterDevice(std::vector<UsbId> keyboards);
// The virtual device as a uinput device of our own.
std::unique_ptr<VirtualHidDevice> MakeSystemVirtualHidDevice();

} // namespace platform
