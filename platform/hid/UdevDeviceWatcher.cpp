/*
 * Watches udev for hidraw nodes being added and removed, and turns each one into the canonical
 * identity that HidBackend uses. Start opens a netlink monitor filtered to the hidraw subsystem
 * and an eventfd, then runs Run on a dedicated thread. Run polls both descriptors and passes only
 * "add" and "remove" events to the handler. Stop sets the flag, writes the eventfd to wake the
 * poll, joins the thread and releases everything, so Start can run again later. The identity is
 * read from the event's devpath alone, which is why removals resolve too.
 */
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <thread>
#include <vector>

#include "platform/hid/DeviceWatcher.h"
#include "platform/hid/HidBackend.h"

namespace platform {
namespace {

// Keeps empty parts: "/a//b/" yields "", "a", "", "b" and "". An empty text yields one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool ParseHex(std::string_view text, unsigned& value)
{
    // Accepts only bare hex digits in either case, with no "0x" prefix. The whole text must be
    // consumed.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, int& value)
{
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// "BBBB:VVVV:PPPP.NNNN", the kernel's name for a HID device.
bool ParseHidName(std::string_view name, unsigned& bus, unsigned& vid, unsigned& pid)
{
    // Only the fixed 19-character form is accepted. The instance number is checked for hex but not
    // returned.
    if (name.size() != 19 || name[4] != ':' || name[9] != ':' || name[14] != '.')
        return false;
    unsigned instance = 0;
    return ParseHex(name.substr(0, 4), bus) && ParseHex(name.substr(5, 4), vid) && ParseHex(name.substr(10, 4), pid)
        && ParseHex(name.substr(15, 4), instance);
}

// "1-2.4:1.3": USB interface (configuration 1, interface 3).
bool ParseUsbInterface(std::string_view name, int& number)
{
    // A USB interface name has a '-' in its port path and a '.' after its ':'. "1-2.4:1.3" gives
    // 3, while a bare device name such as "1-2.4" has no colon and is rejected.
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || name.find('-') == std::string_view::npos)
        return false;
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot > colon && ParseDecimal(name.substr(dot + 1), number);
}

class UdevDeviceWatcher : public DeviceWatcher {
public:
    ~UdevDeviceWatcher() override { Stop(); }

    bool Start(DeviceChangeHandler handler) override
    {
        // A running watcher keeps its first handler; the one passed here is ignored.
        if (m_thread.joinable())
            return true;
        m_udev = udev_new();
        if (!m_udev)
            return false;
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0
            || udev_monitor_enable_receiving(m_monitor) < 0) {
            Release();
            return false;
        }
        // The eventfd exists only to wake the poll in Run. Its counter is never read.
        m_stopFd = eventfd(0, EFD_CLOEXEC);
        if (m_stopFd < 0) {
            Release();
            return false;
        }
        m_handler = std::move(handler);
        // The handler is stored before the thread starts, so Run never sees it empty. Stop must
        // not be called from the handler, because it joins this very thread.
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() override
    {
        if (m_thread.joinable()) {
            m_stopping = true;
            // Wakes the poll at once. Adding one to an eventfd fails only near the counter's
            // end, which nothing else approaches; the join would otherwise wait for the next event.
            const std::uint64_t one = 1;
            const bool woken = write(m_stopFd, &one, sizeof one) == sizeof one;
            static_cast<void>(woken);
            m_thread.join();
        }
        Release();
    }

private:
    void Run()
    {
        const int monitorFd = udev_monitor_get_fd(m_monitor);
        // Once Stop has written to the eventfd it stays readable, so every later poll returns at
        // once until the flag is seen.
        while (!m_stopping) {
            pollfd fds[2] = {{monitorFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
            // The stop descriptor ends the wait: no timeout needed to look at m_stopping.
            if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
                continue;
            if (!(fds[0].revents & POLLIN))
                continue;
            udev_device* device = udev_monitor_receive_device(m_monitor);
            if (!device)
                continue;
            const char* action = udev_device_get_action(device);
            const char* devpath = udev_device_get_devpath(device);
            const std::string_view act = action ? action : "";
            // Other actions, such as "change" or "bind", are dropped. Paths without a HID device
            // name yield no identity and no call.
            if (devpath && (act == "add" || act == "remove")) {
                if (const auto identity = IdentityFromSysPath(devpath))
                    m_handler(act == "add" ? DeviceChange::Arrival : DeviceChange::Removal, *identity);
            }
            udev_device_unref(device);
        }
    }

    void Release()
    {
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        if (m_udev)
            udev_unref(m_udev);
        if (m_stopFd >= 0)
            close(m_stopFd);
        m_monitor = nullptr;
        m_udev = nullptr;
        m_stopFd = -1;
        // Clearing the flag lets a later Start run a new thread.
        m_stopping = false;
    }

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    int m_stopFd = -1;
    std::atomic<bool> m_stopping{false};
    DeviceChangeHandler m_handler;
    std::thread m_thread;
};

} // namespace

// The first component in the kernel's HID name form decides the result, and the component before
// it gives the USB interface. For example, ".../1-2:1.3/0003:1209:4B01.0005/hidraw/hidraw3" finds
// bus 0x0003 and interface 3, giving "HID#VID_1209&PID_4B01&MI_03".
std::optional<std::string> IdentityFromSysPath(std::string_view devpath)
{
    const std::vector<std::string_view> parts = Split(devpath, '/');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        unsigned bus = 0, vid = 0, pid = 0;
        if (!ParseHidName(parts[i], bus, vid, pid))
            continue;
        int interfaceNumber = -1;
        if (i > 0)
            ParseUsbInterface(parts[i - 1], interfaceNumber);
        // Bus 0x0003 maps to USB, 0x0005 to Bluetooth (which HidIdentity formats with the service
        // GUID), and any other bus to Other.
        const HidBus kind = bus == 0x0003 ? HidBus::Usb : bus == 0x0005 ? HidBus::Bluetooth : HidBus::Other;
        return HidIdentity(static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid), interfaceNumber, kind);
    }
    return std::nullopt;
}

std::unique_ptr<DeviceWatcher> MakeUdevDeviceWatcher()
{
    return std::make_unique<UdevDeviceWatcher>();
}

} // namespace platform
