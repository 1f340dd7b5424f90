/*
 * Implements EvdevIo with Linux system calls. It lists, opens, describes and reads the event nodes
 * under the given directory, and it grabs them. It also creates a uinput mirror that copies a
 * source node's capabilities, name and repeat timing. A udev monitor set up in the constructor
 * gives a descriptor that the caller polls, then drains with TakeHotplug to learn whether an event
 * node was added.
 */
#include "platform/input/EvdevIo.h"

#include "platform/input/VirtualHidDevice.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr uint16_t kMirrorProductId = 0xFEEF;
constexpr const char* kUinputPath = "/dev/uinput";

// A bit array laid out like the kernel's unsigned long bitmaps; the word count rounds Bits up (for
// example, 100 bits on 64-bit longs take 2 words). Test reports any bit at or past Bits as clear.
template <size_t Bits>
struct BitWords {
    std::array<unsigned long, (Bits + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))> words{};
    bool Test(size_t bit) const
    {
        const size_t w = 8 * sizeof(unsigned long);
        return bit < Bits && (words[bit / w] >> (bit % w)) & 1UL;
    }
};

// Copies the source's event types, and for each listed type every code the source reports, onto fd
// before UI_DEV_SETUP. Once a setter fails, ok stays false and the remaining ioctls are skipped. A
// type whose code bits cannot be read is skipped rather than counted as a failure.
bool CopyCapabilities(int source, int fd)
{
    BitWords<EV_MAX + 1> types;
    if (ioctl(source, EVIOCGBIT(0, sizeof(types.words)), types.words.data()) < 0)
        return false;
    struct TypeBits {
        int type;
        unsigned long setter;
        size_t max;
    };
    const TypeBits kinds[] = {{EV_KEY, UI_SET_KEYBIT, KEY_MAX}, {EV_REL, UI_SET_RELBIT, REL_MAX},
                              {EV_ABS, UI_SET_ABSBIT, ABS_MAX}, {EV_MSC, UI_SET_MSCBIT, MSC_MAX},
                              {EV_LED, UI_SET_LEDBIT, LED_MAX}, {EV_SW, UI_SET_SWBIT, SW_MAX}};
    bool ok = ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0;
    for (const auto& k : kinds) {
        if (!ok || !types.Test(static_cast<size_t>(k.type)))
            continue;
        // Sized for KEY_MAX, the largest of the listed maxima, so one buffer serves every type;
        // the loop stops at each type's own max.
        BitWords<KEY_MAX + 1> codes;
        if (ioctl(source, EVIOCGBIT(k.type, sizeof(codes.words)), codes.words.data()) < 0)
            continue;
        ok = ioctl(fd, UI_SET_EVBIT, k.type) == 0;
        for (size_t code = 0; code <= k.max && ok; ++code) {
            if (!codes.Test(code))
                continue;
            ok = ioctl(fd, k.setter, static_cast<int>(code)) == 0;
            // An absolute axis also needs its range, so the source's absinfo is copied through
            // UI_ABS_SETUP; failure of either call fails the whole copy.
            if (ok && k.type == EV_ABS) {
                uinput_abs_setup abs{};
                abs.code = static_cast<uint16_t>(code);
                ok = ioctl(source, EVIOCGABS(code), &abs.absinfo) >= 0 && ioctl(fd, UI_ABS_SETUP, &abs) == 0;
            }
        }
    }
    // Auto-repeat: the mirror repeats as the keyboard does.
    if (ok && types.Test(EV_REP))
        ok = ioctl(fd, UI_SET_EVBIT, EV_REP) == 0;
    return ok;
}

// After creation: the keyboard's repeat delay and period, written as EV_REP events.
void CopyRepeat(int source, int fd)
{
    // EVIOCGREP fills the delay first and the period second; when the source cannot report them,
    // nothing is written.
    unsigned int rep[2] = {};
    if (ioctl(source, EVIOCGREP, rep) < 0)
        return;
    const input_event events[] = {{{}, EV_REP, REP_DELAY, static_cast<int32_t>(rep[0])},
                                  {{}, EV_REP, REP_PERIOD, static_cast<int32_t>(rep[1])}};
    // Without it the mirror keeps the input core's default repeat.
    [[maybe_unused]] const ssize_t written = write(fd, events, sizeof(events));
}

class SystemEvdevIo : public EvdevIo {
public:
    // The monitor is kept only if both the input-subsystem filter and enabling reception succeed.
    // Otherwise m_monitor stays null and HotplugFd returns -1.
    explicit SystemEvdevIo(std::string inputDir) : m_inputDir(std::move(inputDir))
    {
        m_udev = udev_new();
        if (m_udev != nullptr)
            m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (m_monitor != nullptr && (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "input", nullptr) < 0 ||
                                    udev_monitor_enable_receiving(m_monitor) < 0)) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
    ~SystemEvdevIo() override
    {
        if (m_monitor != nullptr)
            udev_monitor_unref(m_monitor);
        if (m_udev != nullptr)
            udev_unref(m_udev);
    }
    SystemEvdevIo(const SystemEvdevIo&) = delete;
    SystemEvdevIo& operator=(const SystemEvdevIo&) = delete;

    bool UinputAvailable() override
    {
        // Only probes whether /dev/uinput can be opened for writing; the descriptor is closed at
        // once.
        const int probe = open(kUinputPath, O_WRONLY | O_CLOEXEC);
        if (probe < 0)
            return false;
        close(probe);
        return true;
    }

    std::vector<std::string> EventNodes() override
    {
        std::vector<std::string> nodes;
        DIR* dir = opendir(m_inputDir.c_str());
        if (dir == nullptr)
            return nodes;
        // Keeps names that begin with "event", such as event3, in readdir order without sorting.
        while (const dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, "event", 5) == 0)
                nodes.push_back(m_inputDir + "/" + entry->d_name);
        closedir(dir);
        return nodes;
    }

    int OpenNode(const std::string& path) override
    {
        // Read-write so the mirror's LEDs can be written back; read-only still filters.
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 ? fd : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }

    void CloseNode(int fd) override { close(fd); }

    bool Describe(int fd, UsbId& id, bool& isKeyboard) override
    {
        input_id raw{};
        if (ioctl(fd, EVIOCGID, &raw) != 0)
            return false;
        id = {raw.vendor, raw.product};
        BitWords<KEY_MAX + 1> keys;
        // A node counts as a keyboard only if it reports A, Z and Enter. A failed bit read makes
        // it a non-keyboard, but Describe still returns true with the id filled in.
        isKeyboard = ioctl(fd, EVIOCGBIT(EV_KEY, sizeof(keys.words)), keys.words.data()) >= 0 && keys.Test(KEY_A) &&
                     keys.Test(KEY_Z) && keys.Test(KEY_ENTER);
        return true;
    }

    bool KeysDown(int fd, KeysDownBits& down) override
    {
        BitWords<KEY_MAX + 1> bits;
        if (ioctl(fd, EVIOCGKEY(sizeof(bits.words)), bits.words.data()) < 0)
            return false;
        down.reset();
        // Only the first kKeyCodeCount codes are copied into down.
        for (size_t code = 0; code < kKeyCodeCount; ++code)
            down[code] = bits.Test(code);
        return true;
    }

    // Returns the new uinput descriptor, or -1 with nothing left open if opening, capability
    // copying, setup or creation fails. Repeat timing is copied only after creation.
    int CreateMirror(int source) override
    {
        const int fd = open(kUinputPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return -1;
        uinput_setup setup{};
        setup.id.bustype = BUS_VIRTUAL;
        setup.id.vendor = kVirtualDeviceVendorId;
        setup.id.product = kMirrorProductId;
        // The mirror's name tells the user where the keys pass: "Keystead pass-through <keyboard>".
        std::string name = "Keystead pass-through ";
        char sourceName[UINPUT_MAX_NAME_SIZE] = {};
        // The size passed leaves the last byte of the zeroed buffer untouched, so sourceName stays
        // terminated. If the read fails, the name is just the prefix.
        if (ioctl(source, EVIOCGNAME(sizeof(sourceName) - 1), sourceName) >= 0)
            name += sourceName;
        // string::copy adds no terminator, but setup is zero-initialised and at most
        // UINPUT_MAX_NAME_SIZE - 1 bytes are copied, so longer names are cut and still terminated.
        name.copy(setup.name, UINPUT_MAX_NAME_SIZE - 1);
        if (CopyCapabilities(source, fd) && ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ioctl(fd, UI_DEV_CREATE) == 0) {
            CopyRepeat(source, fd);
            return fd;
        }
        close(fd);
        return -1;
    }

    void DestroyMirror(int mirror) override
    {
        ioctl(mirror, UI_DEV_DESTROY);
        close(mirror);
    }

    ssize_t Read(int fd, void* buffer, size_t bytes) override { return read(fd, buffer, bytes); }

    int HotplugFd() override { return m_monitor != nullptr ? udev_monitor_get_fd(m_monitor) : -1; }

    bool TakeHotplug() override
    {
        bool added = false;
        // Reads queued udev events until none is returned. Every event is consumed, but only an
        // "add" whose device node contains "/event" sets the result.
        while (udev_device* dev = udev_monitor_receive_device(m_monitor)) {
            const char* action = udev_device_get_action(dev);
            const char* node = udev_device_get_devnode(dev);
            if (action != nullptr && std::strcmp(action, "add") == 0 && node != nullptr &&
                std::strstr(node, "/event") != nullptr)
                added = true;
            udev_device_unref(dev);
        }
        return added;
    }

    bool Grab(int fd, bool grab) noexcept override { return ioctl(fd, EVIOCGRAB, grab ? 1 : 0) == 0; }

    bool WriteAll(int fd, const void* data, size_t bytes) noexcept override
    {
        // A short write counts as failure with no retry, so one call must carry the whole buffer.
        return write(fd, data, bytes) == static_cast<ssize_t>(bytes);
    }

private:
    const std::string m_inputDir;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
};

} // namespace

std::unique_ptr<EvdevIo> MakeSystemEvdevIo(std::string inputDir)
{
    return std::make_unique<SystemEvdevIo>(std::move(inputDir));
}

} // namespace platform
