#pragma once
// A keyboard for the evdev filter without a kernel input node: its event node is the read end
// of a pipe the benchmark writes input events into (what the kernel's evdev read gives the
// filter), and its mirror takes the passed-on events and drops them. Everything else answers as
// an idle keyboard would.
#include "platform/input/EvdevIo.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace bench {

class PipeKeyboard : public platform::EvdevIo {
public:
    static constexpr const char* kNode = "pipe-keyboard";

    PipeKeyboard()
    {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) == 0) {
            m_source = fds[0];
            m_keys = fds[1];
            fcntl(m_source, F_SETFL, O_NONBLOCK);
        }
        m_quiet = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~PipeKeyboard() override
    {
        for (int fd : {m_source, m_keys, m_quiet})
            if (fd >= 0)
                close(fd);
    }
    PipeKeyboard(const PipeKeyboard&) = delete;
    PipeKeyboard& operator=(const PipeKeyboard&) = delete;

    // The keyboard's press (1) or release (0) of an evdev key, with its SYN_REPORT, as one write.
    bool Key(uint16_t code, int value)
    {
        const input_event ev[] = {{{}, EV_KEY, code, value}, {{}, EV_SYN, SYN_REPORT, 0}};
        return write(m_keys, ev, sizeof(ev)) == static_cast<ssize_t>(sizeof(ev));
    }

    bool UinputAvailable() override { return m_source >= 0 && m_quiet >= 0; }
    std::vector<std::string> EventNodes() override { return {kNode}; }
    int OpenNode(const std::string& path) override { return path == kNode && !m_opened ? (m_opened = true, m_source) : -1; }
    void CloseNode(int) override { m_opened = false; }
    bool Describe(int fd, platform::UsbId& id, bool& isKeyboard) override
    {
        id = {0x1209, 0x4B01};
        isKeyboard = fd == m_source;
        return isKeyboard;
    }
    bool KeysDown(int, platform::KeysDownBits& down) override
    {
        down.reset();
        return true;
    }
    // Never readable (no LEDs come back); writes to it are dropped below.
    int CreateMirror(int) override { return m_quiet; }
    void DestroyMirror(int) override {}
    ssize_t Read(int fd, void* buffer, size_t bytes) override { return read(fd, buffer, bytes); }
    int HotplugFd() override { return -1; }
    bool TakeHotplug() override { return false; }
    bool Grab(int, bool) noexcept override { return true; }
    bool WriteAll(int fd, const void*, size_t) noexcept override { return fd == m_quiet; }

private:
    int m_source = -1;
    int m_keys = -1;
    int m_quiet = -1;
    bool m_opened = false;
};

} // namespace bench
