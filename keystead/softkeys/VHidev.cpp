/*
 * Keeps one byte buffer per injected report (keyboard, mouse, consumer, release) and after each
 * change sends the whole buffer to the virtual device, all under one write mutex. Press and
 * release calls set or clear a bit or field in their buffer, then SendLocked passes it through the
 * report's proxy, which the constructor sets to this object, so every write ends in WriteReport.
 * The constructor registers emergency and stop hooks with the process-signal layer and the
 * destructor removes them. Once ShutDown has run, WriteReport refuses every write.
 */
#include "softkeys/VHidev.h"

#include "keycodes/KeyFunction.h"
#include "platform/process/ProcessSignals.h"
#include "softkeys/SoftKeyDevices.h"

namespace keystead::softkeys {

using keystead::keycodes::ConsumerUsage;
using keystead::keycodes::IsConsumerCode;

VHidev::VHidev(std::unique_ptr<platform::VirtualHidDevice> device)
    : m_device(std::move(device)),
      m_keyboard{platform::kKeyboardReport, this, {}, platform::kKeyboardReportBytes},
      m_mouse{platform::kMouseReport, this, {}, platform::kMouseReportBytes},
      m_consumer{platform::kConsumerReport, this, {}, platform::kConsumerReportBytes},
      m_release{platform::kReleaseReport, this, {}, platform::kReleaseReportBytes}
{
    // The object itself is the context pointer that EmergencyRelease later casts back.
    platform::AddEmergencyAction(&VHidev::EmergencyRelease, this);
    // Only the stop hook is given; the second slot is null.
    platform::AddStopHooks(&VHidev::ReleaseForStop, nullptr, this);
}

VHidev::~VHidev()
{
    // Removed first, while the device still exists, so a hook cannot reach a destroyed device.
    platform::RemoveStopHooks(this);
    platform::RemoveEmergencyAction(&VHidev::EmergencyRelease, this);
}

bool VHidev::FindVirtualDevice()
{
    std::lock_guard lock(m_writeMutex);
    return m_device->Find();
}

bool VHidev::ReopenVirtualDevice()
{
    std::lock_guard lock(m_writeMutex);
    // Closing first drops an open handle, so Find always runs a fresh search.
    m_device->Close();
    return m_device->Find();
}

bool VHidev::EnsureVirtualDevice()
{
    std::lock_guard lock(m_writeMutex);
    // Find runs only when no device is open.
    return m_device->IsOpen() || m_device->Find();
}

bool VHidev::IsOpen() const
{
    return m_device->IsOpen();
}

void VHidev::PressKey(int usage, bool pressed)
{
    if (usage < 0 || usage > 255)
        return;
    std::lock_guard lock(m_writeMutex);
    // Byte 0 is skipped; usage u sets bit u%8 of byte 1+u/8. Example: V (25) is bit 1 of byte 4,
    // left Ctrl (224) bit 0 of byte 29.
    uint8_t& byte = m_keyboard.data[1 + static_cast<size_t>(usage) / 8];
    const uint8_t bit = static_cast<uint8_t>(1u << (usage % 8));
    byte = pressed ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
    SendLocked(m_keyboard);
}

void VHidev::SetMouseButton(int bit, bool pressed)
{
    if (bit < 0 || bit > 7)
        return;
    std::lock_guard lock(m_writeMutex);
    const uint8_t mask = static_cast<uint8_t>(1u << bit);
    // The mouse buttons are the bits of byte 0.
    m_mouse.data[0] = pressed ? static_cast<uint8_t>(m_mouse.data[0] | mask) : static_cast<uint8_t>(m_mouse.data[0] & ~mask);
    SendLocked(m_mouse);
}

void VHidev::SendConsumer(int code, bool pressed)
{
    if (!IsConsumerCode(code))
        return;
    // A release sends usage 0; the 16-bit usage is stored low byte first.
    const uint16_t usage = pressed ? ConsumerUsage(code) : 0;
    std::lock_guard lock(m_writeMutex);
    m_consumer.data[0] = static_cast<uint8_t>(usage & 0xFF);
    m_consumer.data[1] = static_cast<uint8_t>(usage >> 8);
    SendLocked(m_consumer);
}

void VHidev::ReleaseAll()
{
    std::lock_guard lock(m_writeMutex);
    ReleaseAllLocked();
}

void VHidev::ShutDown()
{
    std::lock_guard lock(m_writeMutex);
    ReleaseAllLocked();
    // The flag is set after the release, because WriteReport would refuse the release reports once
    // it is set.
    m_shutDown = true;
}

void VHidev::ReleaseAllLocked()
{
    // The release report is cleared and sent like the other three.
    for (Report* r : {&m_keyboard, &m_mouse, &m_consumer, &m_release}) {
        r->data.fill(0);
        SendLocked(*r);
    }
}

bool VHidev::SendLocked(Report& report)
{
    // Returns the device's result for the write, or false after ShutDown.
    return report.proxy->WriteReport(report.data.data(), report.length, report.id);
}

bool VHidev::WriteReport(const uint8_t* data, size_t length, uint8_t reportId)
{
    // Called with the write mutex held.
    if (m_shutDown)
        return false;
    return m_device->Write(platform::InjectionReport::Make(reportId, std::span(data, length)));
}

void VHidev::EmergencyRelease(void* self) noexcept
{
    // Reaches the device directly, without the write mutex.
    static_cast<VHidev*>(self)->m_device->EmergencyRelease();
}

void VHidev::ReleaseForStop(void* self) noexcept
{
    static_cast<VHidev*>(self)->m_device->ReleaseForStop();
}

VHidev& GetVHidev()
{
    // Never destroyed: the monitor and worker threads may still inject while the process ends.
    static VHidev* const instance = new VHidev(MakeVirtualHidDevice());
    return *instance;
}

} // namespace keystead::softkeys
