#pragma once
// Reading the logs of the simulated soft-key devices: "<micros> <report hex>" lines from the
// virtual device, "<micros> <control code> <input hex>" lines from the filter.
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace softkeylog {

struct Lines {
    std::vector<std::string> reports;   // report bytes, hex
    std::vector<std::string> controls;  // "<code> <input hex>"
};

inline Lines Read(const std::string& path)
{
    Lines lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string stamp, first, second;
        fields >> stamp >> first >> second;
        if (second.empty())
            lines.reports.push_back(first);
        else
            lines.controls.push_back(first + " " + second);
    }
    return lines;
}

// The 64-byte injection of report id with nothing down.
inline std::string Released(int id)
{
    return "050" + std::to_string(id) + std::string(124, '0');
}

// Report 1 with these keyboard usages down (usage u: bit u%8 of data byte 1 + u/8).
inline std::string KeysDown(std::initializer_list<int> usages)
{
    std::string hex = Released(1);
    static constexpr char kHex[] = "0123456789abcdef";
    for (const int usage : usages) {
        const size_t byte = 3 + static_cast<size_t>(usage) / 8;
        const int bits = std::stoi(hex.substr(2 * byte, 2), nullptr, 16) | (1 << (usage % 8));
        hex[2 * byte] = kHex[bits >> 4];
        hex[2 * byte + 1] = kHex[bits & 0xF];
    }
    return hex;
}

inline std::string KeyDown(int usage) { return KeysDown({usage}); }

inline const std::string kEmptyTable = "22a000 " + std::string(512, '0');

// The devices' last word releases everything (reports 1 to 4, in that order).
inline bool EndsReleased(const Lines& lines)
{
    const size_t n = lines.reports.size();
    return n >= 4 && lines.reports[n - 4] == Released(1) && lines.reports[n - 3] == Released(2) &&
           lines.reports[n - 2] == Released(3) && lines.reports[n - 1] == Released(4);
}

// The virtual device's reports as the log grows: each call reads the lines added since.
class ReportTail {
public:
    explicit ReportTail(const std::string& path) : m_path(path) {}
    // Reads what was added; true when a press of `usage` is among it.
    bool ReadNew(int usage)
    {
        std::ifstream in(m_path);
        in.seekg(m_offset);
        bool pressed = false;
        for (std::string line; std::getline(in, line) && !in.eof();) {
            m_offset += static_cast<std::streamoff>(line.size() + 1);
            const std::string report = line.substr(line.find(' ') + 1);
            if (report.find(' ') != std::string::npos)
                continue;  // a filter control, logged to the same file
            pressed = pressed || report == softkeylog::KeyDown(usage);
            m_last.push_back(report);
            if (m_last.size() > 4)
                m_last.erase(m_last.begin());
        }
        return pressed;
    }
    // The last four reports are the release of everything (reports 1 to 4).
    bool EndsReleased() const
    {
        return m_last == std::vector<std::string>{softkeylog::Released(1), softkeylog::Released(2),
                                                  softkeylog::Released(3), softkeylog::Released(4)};
    }

private:
    std::string m_path;
    std::streamoff m_offset = 0;
    std::vector<std::string> m_last;
};

} // namespace softkeylog
