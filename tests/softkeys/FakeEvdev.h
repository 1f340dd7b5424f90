/*
 * Stands in for the evdev and uinput layer so the evdev filter runs without a kernel. Plug records
 * a keyboard and bumps the hotplug eventfd. The filter then lists EventNodes and opens a node,
 * which creates a socket pair and returns the filter's end. From then on, its grab, key-state,
 * read and mirror calls are matched to the keyboard by that end. The test writes input_event
 * records into testEnd with Key and LoseEvents, and drains what the filter forwards from
 * mirrorTestEnd with MirrorKeys. One mutex guards the map and every keyboard's fields, because the
 * filter's threads and the test thread call in at the same time. WaitFor lets tests wait for the
 * filter's asynchronous reactions.
 */
#pragma once
#include "platform/input/EvdevIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <linux/input.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Waits for a condition, polling, up to a generous limit for a loaded machine.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    // Checks before each 1 ms sleep, so a condition already true returns at once, and false is
    // returned only after a failed check past the deadline.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A keyboard and uinput for the evdev filter without a kernel: each opened node and each mirror
// is a socket pair; the filter holds one end, the test the other. The fake keeps what the kernel
// would: keys down, grabs, mirrors made and removed.
class FakeEvdevIo : public platform::EvdevIo {
public:
    // The file descriptors are -1 until a node or mirror is opened; grabs and ungrabs count every
    // successful Grab call, and State hands out copies of this record.
    struct Keyboard {
        std::string path;
        // Every fake keyboard reports this id, the same one the filter tests configure.
        platform::UsbId id{0x1209, 0x4B01};
        platform::KeysDownBits down;
        int filterEnd = -1;
        int testEnd = -1;
        bool grabbed = false;
        int grabs = 0;
        int ungrabs = 0;
        bool gone = false;
        int mirrorFilterEnd = -1;
        int mirrorTestEnd = -1;
        int mirrorsMade = 0;
        bool mirrorDestroyed = false;
    };

    // A non-blocking counter: each Plug adds 1, and TakeHotplug reads it back to zero.
    FakeEvdevIo() : m_hotplug(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FakeEvdevIo() override
    {
        // Only the test's ends are closed here; the filter's ends are closed through CloseNode and
        // DestroyMirror.
        for (auto& [path, kb] : m_keyboards)
            for (int fd : {kb->testEnd, kb->mirrorTestEnd})
                if (fd >= 0)
                    close(fd);
        close(m_hotplug);
    }

    // Plugs in a keyboard at path and tells the filter, as udev would.
    void Plug(const std::string& path)
    {
        {
            std::lock_guard lock(m_mutex);
            auto kb = std::make_shared<Keyboard>();
            kb->path = path;
            m_keyboards[path] = kb;
        }
        // Written after the lock is released, so the filter can take the lock as soon as it wakes.
        const uint64_t one = 1;
        EXPECT_EQ(write(m_hotplug, &one, sizeof(one)), static_cast<ssize_t>(sizeof(one)));
    }
    // Pulls it: reads fail with ENODEV from now on.
    void Unplug(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        auto& kb = *m_keyboards.at(path);
        // Once gone, the node is left out of EventNodes and open, describe-free calls such as
        // KeysDown, Grab and Read fail.
        kb.gone = true;
        kb.down.reset();
        // Shutting down the test end makes the filter's end readable (end of file), so its poll
        // returns and the next Read reports ENODEV.
        shutdown(kb.testEnd, SHUT_RDWR);  // wakes the filter's poll
    }

    // A key event from the keyboard, followed by SYN_REPORT.
    void Key(const std::string& path, uint16_t code, int value)
    {
        std::lock_guard lock(m_mutex);
        auto& kb = *m_keyboards.at(path);
        // The key state changes before the event is written, so KeysDown already agrees when the
        // filter reads it; a repeat (value 2) counts as down.
        kb.down[code] = value != 0;
        const input_event ev[] = {{{}, EV_KEY, code, value}, {{}, EV_SYN, SYN_REPORT, 0}};
        EXPECT_EQ(write(kb.testEnd, ev, sizeof(ev)), static_cast<ssize_t>(sizeof(ev)));
    }
    // The keyboard's buffer overflowed: the given keys changed without their events.
    void LoseEvents(const std::string& path, const std::map<uint16_t, bool>& changed, std::vector<input_event> lostTail = {})
    {
        std::lock_guard lock(m_mutex);
        auto& kb = *m_keyboards.at(path);
        for (const auto& [code, down] : changed)
            kb.down[code] = down;
        // SYN_DROPPED, then any lost tail, then SYN_REPORT. The changed keys get no events of
        // their own, so the filter can learn of them only by asking KeysDown.
        std::vector<input_event> ev{{{}, EV_SYN, SYN_DROPPED, 0}};
        ev.insert(ev.end(), lostTail.begin(), lostTail.end());
        ev.push_back({{}, EV_SYN, SYN_REPORT, 0});
        const auto bytes = static_cast<ssize_t>(ev.size() * sizeof(input_event));
        EXPECT_EQ(write(kb.testEnd, ev.data(), static_cast<size_t>(bytes)), bytes);
    }

    Keyboard State(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        return *m_keyboards.at(path);
    }

    // Key events the mirror received since the last call: code -> last value.
    std::map<uint16_t, int> MirrorKeys(const std::string& path)
    {
        // The descriptor is taken under the lock, but reading happens outside it; the socket is
        // non-blocking, so the loop ends at EAGAIN or end of file.
        int fd = -1;
        {
            std::lock_guard lock(m_mutex);
            fd = m_keyboards.at(path)->mirrorTestEnd;
        }
        std::map<uint16_t, int> keys;
        if (fd < 0)
            return keys;
        input_event ev{};
        // Partial reads are collected until a whole input_event is in; for each code only the last
        // value seen is kept.
        size_t have = 0;
        auto* bytes = reinterpret_cast<char*>(&ev);
        for (;;) {
            const ssize_t n = read(fd, bytes + have, sizeof(ev) - have);
            if (n <= 0)
                break;
            have += static_cast<size_t>(n);
            if (have < sizeof(ev))
                continue;
            have = 0;
            if (ev.type == EV_KEY)
                keys[ev.code] = ev.value;
        }
        return keys;
    }

    bool UinputAvailable() override { return true; }
    std::vector<std::string> EventNodes() override
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> nodes;
        for (const auto& [path, kb] : m_keyboards)
            if (!kb->gone)
                nodes.push_back(path);
        return nodes;
    }
    // Each open makes a fresh pair and replaces the ends stored for the keyboard.
    int OpenNode(const std::string& path) override
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_keyboards.find(path);
        if (it == m_keyboards.end() || it->second->gone)
            return -1;
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
            return -1;
        it->second->filterEnd = pair[0];
        it->second->testEnd = pair[1];
        return pair[0];
    }
    void CloseNode(int fd) override
    {
        std::lock_guard lock(m_mutex);
        // The descriptor is closed even when no keyboard matches it.
        if (Keyboard* kb = BySource(fd))
            kb->filterEnd = -1;
        close(fd);
    }
    bool Describe(int fd, platform::UsbId& id, bool& isKeyboard) override
    {
        std::lock_guard lock(m_mutex);
        Keyboard* kb = BySource(fd);
        if (kb == nullptr)
            return false;
        id = kb->id;
        isKeyboard = true;
        return true;
    }
    bool KeysDown(int fd, platform::KeysDownBits& down) override
    {
        std::lock_guard lock(m_mutex);
        Keyboard* kb = BySource(fd);
        if (kb == nullptr || kb->gone)
            return false;
        down = kb->down;
        return true;
    }
    int CreateMirror(int source) override
    {
        std::lock_guard lock(m_mutex);
        Keyboard* kb = BySource(source);
        int pair[2];
        // A second mirror for the same keyboard closes the test end of the previous one before
        // storing the new pair.
        if (kb == nullptr || socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
            return -1;
        if (kb->mirrorTestEnd >= 0)
            close(kb->mirrorTestEnd);
        kb->mirrorFilterEnd = pair[0];
        kb->mirrorTestEnd = pair[1];
        ++kb->mirrorsMade;
        kb->mirrorDestroyed = false;
        return pair[0];
    }
    void DestroyMirror(int mirror) override
    {
        std::lock_guard lock(m_mutex);
        for (auto& [path, kb] : m_keyboards) {
            // Matched by the filter's mirror end; closing it makes the test end read end of file.
            if (kb->mirrorFilterEnd == mirror) {
                kb->mirrorDestroyed = true;
                kb->mirrorFilterEnd = -1;
            }
        }
        close(mirror);
    }
    ssize_t Read(int fd, void* buffer, size_t bytes) override
    {
        {
            std::lock_guard lock(m_mutex);
            Keyboard* kb = BySource(fd);
            // The gone check is made under the lock; the read itself is not, so it cannot hold up
            // Key or Unplug.
            if (kb != nullptr && kb->gone) {
                errno = ENODEV;
                return -1;
            }
        }
        return read(fd, buffer, bytes);
    }
    int HotplugFd() override { return m_hotplug; }
    bool TakeHotplug() override
    {
        uint64_t count = 0;
        // The eventfd is non-blocking, so with no pending plug the read fails and false is
        // returned.
        return read(m_hotplug, &count, sizeof(count)) == sizeof(count) && count > 0;
    }
    bool Grab(int fd, bool grab) noexcept override
    {
        std::lock_guard lock(m_mutex);
        Keyboard* kb = BySource(fd);
        if (kb == nullptr || kb->gone)
            return false;
        kb->grabbed = grab;
        // Grab true counts in grabs, false in ungrabs.
        ++(grab ? kb->grabs : kb->ungrabs);
        return true;
    }
    bool WriteAll(int fd, const void* data, size_t bytes) noexcept override
    {
        return write(fd, data, bytes) == static_cast<ssize_t>(bytes);
    }

private:
    // Linear search by the filter's node end; callers must hold m_mutex.
    Keyboard* BySource(int fd)
    {
        for (auto& [path, kb] : m_keyboards)
            if (kb->filterEnd == fd)
                return kb.get();
        return nullptr;
    }

    std::mutex m_mutex;
    // Ordered by path, so EventNodes lists nodes in path order.
    std::map<std::string, std::shared_ptr<Keyboard>> m_keyboards;
    int m_hotplug;
};
