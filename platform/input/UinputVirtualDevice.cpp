/*
 * Creates the program's uinput device when Find is called and turns each injection report into
 * input events through an InjectionDecoder before writing them. A mutex serialises Find, Close and
 * Write. The descriptor is an atomic, so the signal-handler paths EmergencyRelease and
 * ReleaseForStop read it without the lock. A failed or short write closes the device, and IsOpen
 * stays false until the next successful Find.
 */
#include "platform/input/UinputVirtualDevice.h"

#include "platform/input/KeyUsageMap.h"
#include "platform/input/ReleaseEverything.h"
#include "platform/process/ProcessSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kUinputPath = "/dev/uinput";
constexpr const char* kDeviceName = "Keystead virtual HID device";

// Enables key, sync, relative and repeat events, then every key code the decoder can produce: each
// mapped keyboard usage, each consumer usage below 0x300 and the five mouse buttons. Returns false
// as soon as one ioctl fails.
bool EnableCapabilities(int fd)
{
    bool ok = ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0 &&
              ioctl(fd, UI_SET_EVBIT, EV_REL) == 0 && ioctl(fd, UI_SET_EVBIT, EV_REP) == 0;
    for (int usage = 0; usage < 256 && ok; ++usage)
        if (const int code = KeyboardUsageToEvdev(usage))
            ok = ioctl(fd, UI_SET_KEYBIT, code) == 0;
    for (int usage = 0; usage < 0x300 && ok; ++usage)
        if (const int code = ConsumerUsageToEvdev(usage))
            ok = ioctl(fd, UI_SET_KEYBIT, code) == 0;
    for (int bit = 0; bit < 5 && ok; ++bit)
        ok = ioctl(fd, UI_SET_KEYBIT, MouseBitToEvdev(bit)) == 0;
    // Pointer axes so that desktops treat the buttons as a mouse; they are never moved.
    for (int axis : {REL_X, REL_Y, REL_WHEEL})
        ok = ok && ioctl(fd, UI_SET_RELBIT, axis) == 0;
    return ok;
}

} // namespace

UinputVirtualDevice::~UinputVirtualDevice()
{
    Close();
}

// Returns true at once when a device is already open; otherwise it creates one, and any failure
// closes the descriptor and leaves the device closed.
bool UinputVirtualDevice::Find()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        return true;
    std::printf("\n....looking for our HID device (with UP=0x%04X and Usage=0x%02X)\n", kVirtualDeviceUsagePage,
                kVirtualDeviceUsage);
    const int fd = open(kUinputPath, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::printf("Warning: CreateFile failed: %d\n", errno);
        return false;
    }
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = kVirtualDeviceVendorId;
    setup.id.product = kVirtualDeviceProductId;
    setup.id.version = 1;
    std::strncpy(setup.name, kDeviceName, UINPUT_MAX_NAME_SIZE - 1);
    if (!EnableCapabilities(fd) || ioctl(fd, UI_DEV_SETUP, &setup) != 0 || ioctl(fd, UI_DEV_CREATE) != 0) {
        std::printf("Device attributes doesn't match the sample \n");
        close(fd);
        return false;
    }
    std::printf("Device Attributes - PID: 0x%x, VID: 0x%x \n", kVirtualDeviceProductId, kVirtualDeviceVendorId);
    std::printf("Success: Found my device.. \n");
    // A fresh decoder is installed before m_fd is published, so key state tracked for an earlier
    // device does not carry over to the new one.
    m_decoder = InjectionDecoder();
    m_fd = fd;
    return true;
}

void UinputVirtualDevice::Close()
{
    std::lock_guard lock(m_mutex);
    CloseLocked();
}

void UinputVirtualDevice::CloseLocked()
{
    // exchange reads and clears m_fd in one step, so the signal paths see -1 from then on and a
    // repeated call returns early.
    const int fd = m_fd.exchange(-1);
    if (fd < 0)
        return;
    // Destroying the device makes the input core release whatever it still holds down.
    ioctl(fd, UI_DEV_DESTROY);
    close(fd);
}

bool UinputVirtualDevice::IsOpen() const
{
    return m_fd >= 0;
}

bool UinputVirtualDevice::Write(const InjectionReport& report)
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        return false;
    return WriteEvents(m_decoder.Decode(report));
}

// Converts the decoder's output to kernel input_event records and sends them in one write, so a
// report's events arrive together; an empty list counts as success without a write. Runs with
// m_mutex held.
bool UinputVirtualDevice::WriteEvents(const std::vector<InputEventSpec>& events)
{
    if (events.empty())
        return true;
    std::vector<input_event> raw(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        raw[i].type = events[i].type;
        raw[i].code = events[i].code;
        raw[i].value = events[i].value;
    }
    const size_t bytes = raw.size() * sizeof(input_event);
    const StopGuardedWrite gate;
    if (!gate.Allowed())
        return false;  // being stopped: the stop handler has released everything, and it stays so
    const ssize_t written = write(m_fd, raw.data(), bytes);
    if (written == static_cast<ssize_t>(bytes))
        return true;
    // The device is taken to be gone and is closed while the lock is still held, so later Writes
    // return false until Find runs again.
    CloseLocked();
    return false;
}

void UinputVirtualDevice::EmergencyRelease() noexcept
{
    // Reads m_fd without the mutex, because the handler may have interrupted a thread that holds
    // it. Destroying the device makes the input core release held keys; the descriptor itself is
    // not closed.
    const int fd = m_fd.load();
    if (fd >= 0)
        ioctl(fd, UI_DEV_DESTROY);
}

void UinputVirtualDevice::ReleaseForStop() noexcept
{
    // The decoder still counts those keys as down; the releases it sends for them later are dropped.
    const int fd = m_fd.load();
    // The release array was built at start-up, so this path only makes a write call.
    size_t bytes = 0;
    const void* releases = ReleaseEverythingEvents(bytes);
    if (fd >= 0 && write(fd, releases, bytes) != static_cast<ssize_t>(bytes)) {
        // Nothing more can be done from a signal handler.
    }
}

} // namespace platform
