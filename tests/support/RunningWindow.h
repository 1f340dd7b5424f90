#pragma once
// The program's main window as a test sees it from outside: its UI log followed line by line,
// input posted as mouse messages through the instance channel, as another program could post
// them to the window, and where the window shows its controls, asked through the same channel
// and answered in the UI log. Keys are named as the model's layout file names them.
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceGuard.h"
#include "shell/InstanceMessages.h"
#include "shell/ShellIds.h"
#include "support/ProgramRig.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace programrig {

// A key as the model's layout file (layouts/<layout>.xml of the built program folder) gives it.
struct LayoutKey {
    int code = -1;      // -1: the file has no key of that name
    int keyIndex = -1;  // its place in the keyboard's key and colour tables
};

inline LayoutKey FindLayoutKey(const std::string& layout, const std::string& name)
{
    const auto attribute = [](const std::string& element, const std::string& attr) -> std::optional<std::string> {
        const std::string key = " " + attr + "=\"";
        const size_t at = element.find(key);
        if (at == std::string::npos)
            return std::nullopt;
        const size_t begin = at + key.size();
        const size_t end = element.find('"', begin);
        return end == std::string::npos ? std::nullopt : std::optional(element.substr(begin, end - begin));
    };
    std::ifstream in(std::string(KEYSTEAD_PROGRAM_DIR) + "/layouts/" + layout + ".xml");
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("<key ");
        if (at == std::string::npos || attribute(line.substr(at), "name") != name)
            continue;
        const auto code = attribute(line.substr(at), "code");
        const auto index = attribute(line.substr(at), "key_index");
        if (!code || !index)
            break;
        return {int(std::stoul(*code, nullptr, 16)), std::stoi(*index)};
    }
    return {};
}

class RunningWindow {
public:
    static constexpr unsigned kMouseMove = 0x0200, kButtonDown = 0x0201, kButtonUp = 0x0202;
    struct Point {
        int x = 0, y = 0;
    };

    RunningWindow(std::string deviceName, std::string uiLog) : m_device(std::move(deviceName)), m_uiLog(std::move(uiLog)) {}

    // What earlier runs wrote is not the next run's.
    void SkipWrittenLines() { m_seen = Lines().size(); }

    std::vector<std::string> Lines() const
    {
        std::ifstream in(m_uiLog);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Waits until the UI log holds a line that starts with `prefix`, after the lines seen so far.
    // The log so far is printed when it does not come, to show what the window did instead.
    bool WaitForLine(const std::string& prefix, pid_t pid, std::chrono::milliseconds within = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + within;
        std::vector<std::string> lines;
        do {
            lines = Lines();
            for (size_t i = m_seen; i < lines.size(); ++i)
                if (lines[i].rfind(prefix, 0) == 0) {
                    m_seen = i + 1;
                    return true;
                }
            if (!Running(pid))
                break;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < end);
        std::string log;
        for (size_t i = m_seen; i < lines.size(); ++i)
            log += "  " + lines[i] + "\n";
        std::fprintf(stderr, "no UI log line \"%s\"; after the lines seen:\n%s", prefix.c_str(), log.c_str());
        return false;
    }
    // The window takes input on pages that stay as they are: every task the worker had (after a
    // connection, an upload) has ended. Wait for it after whatever queues such tasks.
    bool WaitUntilReady(pid_t pid) { return WaitForLine("ready", pid); }

    bool Post(const std::vector<platform::ChannelMessage>& messages) const
    {
        return platform::SendToInstance(platform::InstanceGuard::ChannelPathFor(m_device), messages);
    }
    bool Click(int x, int y) const
    {
        const std::int64_t at = (std::int64_t(y) << 16) | x;
        return Post({{kMouseMove, 0, at}, {kButtonDown, 1, at}, {kButtonUp, 0, at}});
    }
    bool Click(Point at) const { return Click(at.x, at.y); }
    bool RequestExit() const { return Post({{keystead::shell::InstanceMessages::kExitRequest, 0, keystead::shell::InstanceMessages::kExitCode}}); }

    // The centre of control `id`, or of the item `item` in it (a key code, a profile's or an
    // effect's item data, a row, a device type, a tab index), where the window shows it; asked
    // again while it is not shown yet (a page still coming up, a list not drawn yet). Empty when
    // it does not appear.
    std::optional<Point> Where(unsigned id, long long item = 0, std::chrono::milliseconds within = 30s) const
    {
        const std::string answer = "at " + std::to_string(id) + " " + std::to_string(item) + " ";
        const auto end = std::chrono::steady_clock::now() + within;
        do {
            const size_t asked = Lines().size();
            if (!Post({{keystead::shell::InstanceMessages::kLocate, id, item}}))
                return std::nullopt;
            std::optional<std::string> reply;
            while (!reply && std::chrono::steady_clock::now() < end) {
                const std::vector<std::string> lines = Lines();
                for (size_t i = asked; i < lines.size() && !reply; ++i)
                    if (lines[i].rfind(answer, 0) == 0)
                        reply = lines[i].substr(answer.size());
                if (!reply)
                    std::this_thread::sleep_for(20ms);
            }
            int left = 0, top = 0, right = 0, bottom = 0;
            if (reply && std::sscanf(reply->c_str(), "%d %d %d %d", &left, &top, &right, &bottom) == 4)
                return Point{(left + right) / 2, (top + bottom) / 2};
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return std::nullopt;
    }
    // Clicks the centre of a control or of an item in it; false when the window does not show it.
    bool ClickOn(unsigned id, long long item = 0) const
    {
        const std::optional<Point> at = Where(id, item);
        if (!at)
            std::fprintf(stderr, "the window shows no control %u (item %lld)\n", id, item);
        return at && Click(*at);
    }
    // A tab of the strip, until its line is logged.
    bool SelectTab(int index, const std::string& logged, pid_t pid)
    {
        return ClickOn(keystead::shell::Ids::TabStrip, index) && WaitForLine(logged, pid);
    }

private:
    std::string m_device;
    std::string m_uiLog;
    size_t m_seen = 0;
};

} // namespace programrig
