#pragma once
#include <cstdint>
#include <span>
#include <string>

// An append-only trace of what a simulated device received, one line per report or control,
// stamped with the microseconds since the log was opened:
//   "<micros> <report bytes hex>" or "<micros> <control code hex> <input hex>".
// Lines are written with one write(2) each and no allocation, so a fatal-signal handler may log too.
namespace platform {

class DeviceLog {
public:
    DeviceLog() = default;
    explicit DeviceLog(const std::string& path);  // opens for appending; stays silent when it cannot
    ~DeviceLog();
    DeviceLog(const DeviceLog&) = delete;
    DeviceLog& operator=(const DeviceLog&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Report(std::span<const uint8_t> bytes) const noexcept;
    void Control(uint32_t code, std::span<const uint8_t> input) const noexcept;

private:
    void Line(uint32_t code, bool withCode, std::span<const uint8_t> bytes) const noexcept;
    int m_fd = -1;
    int64_t m_startMicros = 0;
};

} // namespace platform
