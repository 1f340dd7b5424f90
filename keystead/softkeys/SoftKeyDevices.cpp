/*
 * Chooses the virtual HID device and the key filter from the KEYSTEAD_DEVICE environment variable,
 * sets the simulated ones up from further variables, and turns the configured device identities
 * into the USB id list the filter is built with. Each factory reads the environment again on every
 * call, so the choice follows the variables as they are at that moment.
 */
#include "softkeys/SoftKeyDevices.h"

#include "platform/input/SystemInputDevices.h"
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using keystead::devicedesc::DeviceEntry;

namespace keystead::softkeys {

bool UseSimulatedSoftKeyDevices()
{
    const char* mode = std::getenv("KEYSTEAD_DEVICE");
    // Only the first nine characters are compared, so "simulated" and any value that begins with
    // it select the simulated devices; an unset variable selects the system ones.
    return mode != nullptr && std::strncmp(mode, "simulated", 9) == 0;  // also simulated:<type>:<mode>
}

namespace {

std::string Environment(const char* name)
{
    // An unset variable yields an empty string, so a comparison such as the one against "missing"
    // is simply unequal.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::unique_ptr<platform::VirtualHidDevice> MakeVirtualHidDevice()
{
    if (UseSimulatedSoftKeyDevices()) {
        auto device = std::make_unique<platform::SimulatedVirtualHidDevice>(Environment("KEYSTEAD_INPUT_LOG"));
        // A machine without the virtual device, for the driver installation's way.
        device->SetPresent(Environment("KEYSTEAD_VIRTUAL_DEVICE") != "missing");
        return device;
    }
    return platform::MakeSystemVirtualHidDevice();
}

std::unique_ptr<platform::FilterDevice> MakeFilterDevice(std::vector<platform::UsbId> keyboards)
{
    if (UseSimulatedSoftKeyDevices()) {
        auto filter = std::make_unique<platform::SimulatedFilterDevice>(Environment("KEYSTEAD_FILTER_LOG"));
        // Without the socket keys cannot be pressed from outside; the program runs all the same.
        static_cast<void>(filter->ServeCommands(platform::SimulatedFilterControlPath()));
        return filter;
    }
    // The id list is moved into the system filter.
    return platform::MakeSystemFilterDevice(std::move(keyboards));
}

std::vector<platform::UsbId> KeyboardIds(const std::vector<DeviceEntry>& identities)
{
    std::vector<platform::UsbId> ids;
    for (const auto& e : identities) {
        // Ids outside 1 to 0xFFFF are skipped: 0 or a negative value counts as unset, and a value
        // such as 0x10000 cannot be a 16-bit USB id.
        if (e.vendorId <= 0 || e.vendorId > 0xFFFF || e.productId <= 0 || e.productId > 0xFFFF)
            continue;
        const platform::UsbId id{static_cast<uint16_t>(e.vendorId), static_cast<uint16_t>(e.productId)};
        // Two ids count as equal when neither is less than the other, so only operator< is needed;
        // the linear scan keeps each id's first position.
        if (std::none_of(ids.begin(), ids.end(), [&](const auto& k) { return !(k < id) && !(id < k); }))
            ids.push_back(id);
    }
    return ids;
}

} // namespace keystead::softkeys
