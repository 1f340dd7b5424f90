#pragma once
#include "devicedesc/DeviceEntry.h"
#include "platform/input/FilterDevice.h"
#include "platform/input/UsbId.h"
#include "platform/input/VirtualHidDevice.h"

#include <memory>
#include <vector>

// The filter and virtual device the program uses: the simulated ones when KEYSTEAD_DEVICE is
// "simulated", otherwise the evdev filter and the uinput device. The simulated virtual device
// is missing when $KEYSTEAD_VIRTUAL_DEVICE is "missing" and logs its reports to
// $KEYSTEAD_INPUT_LOG, the simulated filter its controls to $KEYSTEAD_FILTER_LOG, and it takes
// key presses on platform::SimulatedFilterControlPath().
namespace keystead::softkeys {

bool UseSimulatedSoftKeyDevices();
std::unique_ptr<platform::VirtualHidDevice> MakeVirtualHidDevice();
// keyboards: the USB ids of the configured models, whose keys the filter holds back.
std::unique_ptr<platform::FilterDevice> MakeFilterDevice(std::vector<platform::UsbId> keyboards);

// The USB ids of the product configuration's identities (entries with both ids set), each once,
// in file order: the keyboards the filter watches and the driver rules name.
std::vector<platform::UsbId> KeyboardIds(const std::vector<devicedesc::DeviceEntry>& identities);

} // namespace keystead::softkeys
