/*
 * Builds the injection reports a test expects the simulated virtual device to have written, byte
 * by byte. Raw fixes bytes 0 and 1 and any listed positions, and Keys, Mouse and Consumer build
 * report ids 1, 2 and 3 on top of it. ReleaseAll is the released set for ids 1 to 4, and Concat
 * joins such sequences into one expected list. operator== and PrintTo let gtest compare reports
 * and show them on a mismatch.
 */
#pragma once
#include "platform/input/VirtualHidDevice.h"

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <vector>

// Expected injection reports, built by hand from the byte layouts.
namespace platform {
inline void PrintTo(const InjectionReport& r, std::ostream* os)
{
    // Two hex digits plus the terminator.
    char hex[4];
    // Only the first 36 bytes are printed, followed by "...".
    for (size_t i = 0; i < 36; ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", r.bytes[i]);
        *os << hex;
    }
    *os << "...";
}
// Compares the whole byte array, so bytes beyond the 36 printed ones still count.
inline bool operator==(const InjectionReport& a, const InjectionReport& b)
{
    return a.bytes == b.bytes;
}
} // namespace platform

namespace expect {

using platform::InjectionReport;

inline InjectionReport Raw(uint8_t id, std::initializer_list<std::pair<size_t, uint8_t>> bytes)
{
    InjectionReport r;
    r.bytes[0] = 0x05;
    r.bytes[1] = id;
    // Pairs are applied in order, so a later pair for the same position wins, and positions 0 and
    // 1 can be overwritten too.
    for (const auto& [at, value] : bytes)
        r.bytes[at] = value;
    return r;
}

// Report 1 with the given usages down: usage u is bit u%8 of report byte 3 + u/8.
inline InjectionReport Keys(std::initializer_list<int> usages)
{
    InjectionReport r = Raw(1, {});
    // For example, usage 4 sets bit 4 of byte 3 (0x10), and usage 9 sets bit 1 of byte 4.
    for (int u : usages)
        r.bytes[3 + u / 8] |= static_cast<uint8_t>(1u << (u % 8));
    return r;
}

inline InjectionReport Mouse(uint8_t bits) { return Raw(2, {{2, bits}}); }

inline InjectionReport Consumer(uint16_t usage)
{
    // Low byte at position 2 and high byte at 3; for example, 0x01E9 gives 0xE9 and 0x01.
    return Raw(3, {{2, static_cast<uint8_t>(usage & 0xFF)}, {3, static_cast<uint8_t>(usage >> 8)}});
}

inline std::vector<InjectionReport> ReleaseAll()
{
    // Ids in the order 1, 2, 3, 4.
    return {Keys({}), Mouse(0), Consumer(0), Raw(4, {})};
}

inline std::vector<InjectionReport> Concat(std::initializer_list<std::vector<InjectionReport>> parts)
{
    std::vector<InjectionReport> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace expect
