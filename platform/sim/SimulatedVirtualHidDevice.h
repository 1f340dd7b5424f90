#pragma once
#include "platform/sim/DeviceLog.h"
#include "platform/input/VirtualHidDevice.h"

#include <mutex>
#include <string>
#include <vector>

// A virtual device that records every report written to it. It can be made to disappear and
// come back, to model the device being removed while the program runs.
namespace platform {

class SimulatedVirtualHidDevice : public VirtualHidDevice {
public:
    explicit SimulatedVirtualHidDevice(const std::string& logPath = {});

    bool Find() override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(const InjectionReport& report) override;
    void EmergencyRelease() noexcept override;
    void ReleaseForStop() noexcept override { EmergencyRelease(); }

    void SetPresent(bool present);
    std::vector<InjectionReport> Reports() const;
    void ClearReports();
    // How many times the device list was searched (Find with no device open).
    int Searches() const;

private:
    mutable std::mutex m_mutex;
    bool m_present = true;
    bool m_open = false;
    int m_searches = 0;
    std::vector<InjectionReport> m_reports;
    DeviceLog m_log;
};

} // namespace platform
