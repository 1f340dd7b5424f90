/*
 * Writes one text line per simulated device report or control to an append-only file descriptor,
 * stamped with monotonic microseconds counted from construction. Report and Control both go
 * through Line, which formats into a stack buffer and issues a single write, with no allocation or
 * locking on the way. An empty path or a failed open leaves the descriptor at -1, and every later
 * call then returns at once.
 */
#include "platform/sim/DeviceLog.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

int64_t MonotonicMicros() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);  // async-signal-safe
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

} // namespace

DeviceLog::DeviceLog(const std::string& path)
    : m_fd(path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)),
      m_startMicros(MonotonicMicros())
{
}

DeviceLog::~DeviceLog()
{
    if (m_fd >= 0)
        close(m_fd);
}

void DeviceLog::Report(std::span<const uint8_t> bytes) const noexcept
{
    Line(0, false, bytes);
}

void DeviceLog::Control(uint32_t code, std::span<const uint8_t> input) const noexcept
{
    Line(code, true, input);
}

void DeviceLog::Line(uint32_t code, bool withCode, std::span<const uint8_t> bytes) const noexcept
{
    if (m_fd < 0)
        return;
    static constexpr char kHex[] = "0123456789abcdef";
    // Room for up to 20 stamp digits and a space, six code digits and a space, 1024 bytes as hex,
    // and the newline.
    char line[24 + 8 + 2 * 1024 + 2];
    size_t n = 0;
    // The decimal stamp, written backwards and turned round.
    uint64_t micros = static_cast<uint64_t>(MonotonicMicros() - m_startMicros);
    char digits[20];
    size_t d = 0;
    do {
        digits[d++] = static_cast<char>('0' + micros % 10);
        micros /= 10;
    } while (micros != 0 && d < sizeof(digits));
    while (d > 0)
        line[n++] = digits[--d];
    line[n++] = ' ';
    if (withCode) {
        // Six hex digits of the low 24 bits only: code 0x12345678 prints as 345678.
        for (int shift = 20; shift >= 0; shift -= 4)
            line[n++] = kHex[(code >> shift) & 0xF];
        line[n++] = ' ';
    }
    // Input longer than 1024 bytes is cut there, which keeps the line within the buffer.
    const size_t count = bytes.size() < 1024 ? bytes.size() : 1024;
    for (size_t i = 0; i < count; ++i) {
        line[n++] = kHex[bytes[i] >> 4];
        line[n++] = kHex[bytes[i] & 0xF];
    }
    line[n++] = '\n';
    // A trace line that cannot be written is lost; the device itself goes on.
    [[maybe_unused]] const ssize_t written = write(m_fd, line, n);
}

} // namespace platform
