/*
 * Implements the HID backend on hidapi. Enumerate copies each hidapi record into a
 * HidInterfaceInfo and adds the canonical identity built by HidIdentity. Open wraps an hid_device
 * in HidapiDevice, which owns the handle and keeps the text of its last failure. Library setup is
 * lazy: Available runs hid_init until it succeeds, and Enumerate and Open both go through it. The
 * destructor calls hid_exit only after a successful init. Hot-plug notices come from the separate
 * udev watcher, not from hidapi.
 */
#include <hidapi/hidapi.h>
#include <unistd.h>

#include <cstdio>

#include "platform/hid/HidBackend.h"

namespace platform {

// The longest form, the Bluetooth one, has about 60 characters, so it fits in the buffer.
std::string HidIdentity(std::uint16_t vendorId, std::uint16_t productId, int interfaceNumber, HidBus bus)
{
    char buf[96];
    if (bus == HidBus::Bluetooth) {
        // E.g. vendor 0x1209 and product 0x4B01 give
        // "HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&021209_PID&4B01".
        std::snprintf(buf, sizeof buf, "HID#{%.*s}_DEV_VID&02%04X_PID&%04X",
            static_cast<int>(kBluetoothHidServiceGuid.size()), kBluetoothHidServiceGuid.data(), vendorId, productId);
    } else if (interfaceNumber >= 0) {
        // Interface 3 gives "MI_03". Only the low byte of the number is printed.
        std::snprintf(buf, sizeof buf, "HID#VID_%04X&PID_%04X&MI_%02X", vendorId, productId,
            static_cast<unsigned>(interfaceNumber & 0xFF));
    } else {
        std::snprintf(buf, sizeof buf, "HID#VID_%04X&PID_%04X", vendorId, productId);
    }
    return buf;
}

namespace {

HidBus BusOf(hid_bus_type bus)
{
    switch (bus) {
    case HID_API_BUS_USB:
        return HidBus::Usb;
    case HID_API_BUS_BLUETOOTH:
        return HidBus::Bluetooth;
    case HID_API_BUS_UNKNOWN:
        return HidBus::Unknown;
    default:
        return HidBus::Other;
    }
}

class HidapiDevice : public HidDevice {
public:
    HidapiDevice(hid_device* device, std::string path) : m_device(device), m_path(std::move(path)) {}
    ~HidapiDevice() override { hid_close(m_device); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    int SendFeatureReport(std::span<const std::uint8_t> data) override
    {
        return Result(hid_send_feature_report(m_device, data.data(), data.size()));
    }
    int GetFeatureReport(std::span<std::uint8_t> data) override
    {
        return Result(hid_get_feature_report(m_device, data.data(), data.size()));
    }
    int Write(std::span<const std::uint8_t> data) override
    {
        return Result(hid_write(m_device, data.data(), data.size()));
    }
    // hidapi reports no output report length, so 0 is returned, the interface's value for
    // "unknown".
    std::size_t OutputReportLength() const override { return 0; }
    std::wstring LastError() const override { return m_lastError; }
    // Looks for the device node itself, so removal is detected even before a call fails.
    bool IsGone() const override { return ::access(m_path.c_str(), F_OK) != 0; }

private:
    // Passes hidapi's result through unchanged. Only a negative result replaces the stored error
    // text.
    int Result(int result)
    {
        if (result < 0) {
            const wchar_t* text = hid_error(m_device);
            m_lastError = text ? text : L"";
        }
        return result;
    }

    hid_device* m_device;
    std::string m_path;
    std::wstring m_lastError;
};

class HidapiBackend : public HidBackend {
public:
    ~HidapiBackend() override
    {
        if (m_initialised)
            hid_exit();
    }

    bool Available() override
    {
        // A failed init is not remembered, so every later call tries hid_init again.
        if (!m_initialised)
            m_initialised = hid_init() == 0;
        return m_initialised;
    }

    std::vector<HidInterfaceInfo> Enumerate() override
    {
        std::vector<HidInterfaceInfo> result;
        if (!Available())
            return result;
        // Vendor and product 0 ask hidapi for every HID interface.
        hid_device_info* list = hid_enumerate(0, 0);
        for (const hid_device_info* d = list; d; d = d->next) {
            HidInterfaceInfo info;
            // Null strings from hidapi become empty strings.
            info.path = d->path ? d->path : "";
            info.vendorId = d->vendor_id;
            info.productId = d->product_id;
            info.releaseNumber = d->release_number;
            info.usagePage = d->usage_page;
            info.usage = d->usage;
            info.interfaceNumber = d->interface_number;
            info.bus = BusOf(d->bus_type);
            info.productString = d->product_string ? d->product_string : L"";
            info.identity = HidIdentity(info.vendorId, info.productId, info.interfaceNumber, info.bus);
            result.push_back(std::move(info));
        }
        // Every field has already been copied, so the list can be freed here.
        hid_free_enumeration(list);
        return result;
    }

    std::unique_ptr<HidDevice> Open(const std::string& path) override
    {
        if (!Available())
            return nullptr;
        hid_device* device = hid_open_path(path.c_str());
        if (!device)
            return nullptr;
        return std::make_unique<HidapiDevice>(device, path);
    }

    // Arrival and removal come from udev, independently of the hidapi state.
    std::unique_ptr<DeviceWatcher> MakeWatcher() override { return MakeUdevDeviceWatcher(); }

private:
    bool m_initialised = false;
};

} // namespace

std::unique_ptr<HidBackend> MakeHidapiBackend()
{
    return std::make_unique<HidapiBackend>();
}

} // namespace platform
