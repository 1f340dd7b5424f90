/*
 * Turns the link's open HID interfaces into the connection state the window shows. DetectKeyboard
 * reopens every interface with type 0 selected, marks each mode-list entry that found one, and
 * records whether any candidate exists. ApplyConnectionState reads those flags afterwards, selects
 * the model's type and decides whether the device pages show. HandleDeviceChange maps a system
 * notification to a task number and records it in lastEvent.
 */
#include "device/Detection.h"

#include <algorithm>
#include <cctype>

#include "platform/text/TextCodec.h"

using keystead::devicedesc::DeviceEntry;

namespace keystead::device {

void DetectKeyboard(DeviceLink& link, std::vector<DeviceEntry>& modes, ConnectionFlags& flags, DeviceStatusView& view)
{
    flags.keyboardConnected = false;
    link.CloseAll();
    link.Enumerate();
    // Type 0 selects every type, so candidates of all models count during detection.
    link.SelectDeviceType(0);

    view.ResetAllDeviceStates();
    for (DeviceEntry& entry : modes) {
        if (link.FindCandidate(entry.vendorId, entry.productId, entry.name, entry.mode) >= 0) {
            flags.keyboardConnected = true;
            entry.state = 1;
            view.SetDeviceState(entry.deviceType, 1);
        }
    }
    std::vector<CandidateInfo> candidates;
    // True when any vendor interface opened at all, since no type is selected here.
    flags.candidatesPresent = link.GetCandidates(candidates);
}

bool ApplyConnectionState(DeviceLink& link, int deviceType, ConnectionFlags& flags, DeviceStatusView& view)
{
    view.CloseOwnPopups();
    if (!flags.candidatesPresent) {
        view.SetStatusText(kTextNotConnected);
        view.ShowDevicePages(false);
        return false;
    }
    link.SelectDeviceType(deviceType);
    flags.connectionMode = link.ConnectionMode();
    view.SetStatusText(kTextConnected);
    view.ApplyConnectionMode(flags.connectionMode);
    // Modes 1 and 2 count only when some mode-list entry found its interface; mode 0 is accepted
    // on candidates alone.
    if ((flags.connectionMode == 1 || flags.connectionMode == 2) && !flags.keyboardConnected) {
        view.SetStatusText(kTextNotConnected);
        view.ShowDevicePages(false);
        return false;
    }
    view.ShowDevicePages(true);
    return true;
}

int HandleDeviceChange(platform::DeviceChange change, std::string_view identity, std::vector<DeviceEntry>& modes,
    DeviceEvent& lastEvent)
{
    // The path is upper-cased first, while the Bluetooth GUID and each entry's hidInterface are
    // searched as they are.
    std::string path(identity);
    std::transform(path.begin(), path.end(), path.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (path.find(platform::kBluetoothHidServiceGuid) != std::string::npos)
        return 0;
    for (DeviceEntry& entry : modes) {
        const std::string pattern = platform::ToUtf8(entry.hidInterface);
        if (path.find(pattern) == std::string::npos)
            continue;
        if (change == platform::DeviceChange::Arrival) {
            lastEvent = {1, entry.deviceType};
            return 2;
        }
        // A removal counts only for an entry that detection marked connected, and clears that
        // mark, so a repeated removal notice finds that entry no longer counts.
        if (entry.state != 1)
            continue;
        entry.state = 0;
        lastEvent = {2, entry.mode};
        return 3;
    }
    return 0;
}

} // namespace keystead::device
