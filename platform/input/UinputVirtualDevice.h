#pragma once
#include "platform/input/InjectionDecoder.h"
#include "platform/input/VirtualHidDevice.h"

#include <atomic>
#include <mutex>

// The virtual device as a uinput keyboard, mouse and consumer-control device of our own.
// "Finding" it means creating it, which needs write access to /dev/uinput (granted to the
// desktop user by the installed udev rules).
namespace platform {

class UinputVirtualDevice : public VirtualHidDevice {
public:
    UinputVirtualDevice() = default;
    // Takes an open descriptor as the device (a pipe stands in for uinput in the benchmark).
    explicit UinputVirtualDevice(int openDescriptor) : m_fd(openDescriptor) {}
    ~UinputVirtualDevice() override;
    UinputVirtualDevice(const UinputVirtualDevice&) = delete;
    UinputVirtualDevice& operator=(const UinputVirtualDevice&) = delete;

    bool Find() override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(const InjectionReport& report) override;
    void EmergencyRelease() noexcept override;
    void ReleaseForStop() noexcept override;

private:
    bool WriteEvents(const std::vector<InputEventSpec>& events);
    void CloseLocked();

    mutable std::mutex m_mutex;
    std::atomic<int> m_fd{-1};
    InjectionDecoder m_decoder;
};

} // namespace platform
