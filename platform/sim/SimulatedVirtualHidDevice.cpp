/*
 * Models a virtual HID output device in memory. Write appends each accepted report to a list and
 * to a DeviceLog, and SetPresent makes the device vanish or return. All members except
 * EmergencyRelease hold m_mutex.
 */
#include "platform/sim/SimulatedVirtualHidDevice.h"

#include "platform/process/ProcessSignals.h"

#include <cstdio>

namespace platform {

SimulatedVirtualHidDevice::SimulatedVirtualHidDevice(const std::string& logPath) : m_log(logPath) {}

bool SimulatedVirtualHidDevice::Find()
{
    std::lock_guard lock(m_mutex);
    if (m_open)
        return true;
    // The counter goes up only when no device is open. A call that finds the device already open
    // returns early and does not count.
    ++m_searches;
    std::printf("\n....looking for our HID device (with UP=0x%04X and Usage=0x%02X)\n", kVirtualDeviceUsagePage,
                kVirtualDeviceUsage);
    if (!m_present) {
        std::printf("Error: No active device interfaces found.\n Is the sample driver loaded?");
        return false;
    }
    std::printf("Device Attributes - PID: 0x%x, VID: 0x%x \n", kVirtualDeviceProductId, kVirtualDeviceVendorId);
    std::printf("Success: Found my device.. \n");
    m_open = true;
    return true;
}

void SimulatedVirtualHidDevice::Close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
}

bool SimulatedVirtualHidDevice::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool SimulatedVirtualHidDevice::Write(const InjectionReport& report)
{
    std::lock_guard lock(m_mutex);
    // If the device vanished while open, it is closed here. After SetPresent(true), a caller must
    // call Find again before any write succeeds.
    if (m_open && !m_present)
        m_open = false;
    if (!m_open)
        return false;
    const StopGuardedWrite gate;
    if (!gate.Allowed())
        return false;  // being stopped: the stop handler has released everything, and it stays so
    m_reports.push_back(report);
    m_log.Report(report.bytes);
    return true;
}

void SimulatedVirtualHidDevice::EmergencyRelease() noexcept
{
    // The same four reports a release of everything sends.
    static constexpr std::array<uint8_t, kKeyboardReportBytes> kZero{};
    static constexpr InjectionReport kReleased[] = {
        InjectionReport::Make(kKeyboardReport, std::span(kZero).first(kKeyboardReportBytes)),
        InjectionReport::Make(kMouseReport, std::span(kZero).first(kMouseReportBytes)),
        InjectionReport::Make(kConsumerReport, std::span(kZero).first(kConsumerReportBytes)),
        InjectionReport::Make(kReleaseReport, std::span(kZero).first(kReleaseReportBytes)),
    };
    // These reports go only to the log file, not to Reports(), and are written without taking the
    // mutex.
    for (const auto& r : kReleased)
        m_log.Report(r.bytes);
}

void SimulatedVirtualHidDevice::SetPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

std::vector<InjectionReport> SimulatedVirtualHidDevice::Reports() const
{
    std::lock_guard lock(m_mutex);
    return m_reports;
}

void SimulatedVirtualHidDevice::ClearReports()
{
    std::lock_guard lock(m_mutex);
    m_reports.clear();
}

int SimulatedVirtualHidDevice::Searches() const
{
    std::lock_guard lock(m_mutex);
    return m_searches;
}

} // namespace platform
