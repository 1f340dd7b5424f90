#pragma once
// The program's main window as a test sees it from outside: its UI log followed line by line,
// and input posted as mouse messages through the instance channel, as another program could
// post them to the window.
#include "platform/instance/InstanceChannel.h"
#include "platform/instance/InstanceGuard.h"
#include "shell/InstanceMessages.h"
#include "support/ProgramRig.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace programrig {

class RunningWindow {
public:
    static constexpr unsigned kMouseMove = 0x0200, kButtonDown = 0x0201, kButtonUp = 0x0202;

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
    bool WaitForLine(const std::string& prefix, pid_t pid, std::chrono::milliseconds within = 60s)
    {
        const auto end = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < end) {
            const std::vector<std::string> lines = Lines();
            for (size_t i = m_seen; i < lines.size(); ++i)
                if (lines[i].rfind(prefix, 0) == 0) {
                    m_seen = i + 1;
                    return true;
                }
            if (!Running(pid))
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    bool Post(const std::vector<platform::ChannelMessage>& messages) const
    {
        return platform::SendToInstance(platform::InstanceGuard::ChannelPathFor(m_device), messages);
    }
    bool Click(int x, int y) const
    {
        const std::int64_t at = (std::int64_t(y) << 16) | x;
        return Post({{kMouseMove, 0, at}, {kButtonDown, 1, at}, {kButtonUp, 0, at}});
    }
    bool RequestExit() const { return Post({{InstanceMessages::kExitRequest, 0, InstanceMessages::kExitCode}}); }

    // Clicks (x, y) until `reached` holds (it may wait a little itself): the window takes no
    // input while the worker runs a task, as it does after every connection.
    bool ClickUntil(int x, int y, const std::function<bool()>& reached, const std::function<void()>& before = {})
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (before)
                before();
            if (!Click(x, y))
                return reached(); // the window may have gone on the click before
            if (reached())
                return true;
        }
        return false;
    }
    // A tab of the strip (81 pixels per item from the strip's top at 60), until its line is logged.
    bool SelectTab(int index, const std::string& logged, pid_t pid)
    {
        return ClickUntil(40, 60 + index * 81 + 40, [&] { return WaitForLine(logged, pid, 500ms); });
    }

private:
    std::string m_device;
    std::string m_uiLog;
    size_t m_seen = 0;
};

} // namespace programrig
