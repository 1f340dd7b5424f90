#include "platform/input/EvdevFilterDevice.h"

#include "platform/process/ProcessSignals.h"
#include "platform/input/ReleaseEverything.h"
#include "platform/input/VirtualHidDevice.h"
#include "platform/time/ThreadTiming.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kGrabRetryMs = 50;
constexpr auto kTableSwapLimit = std::chrono::seconds(2);

bool IsPanicChord(const std::set<uint16_t>& down)
{
    return down.count(KEY_LEFTCTRL) != 0 && down.count(KEY_RIGHTCTRL) != 0 && down.count(KEY_BACKSPACE) != 0 &&
           down.count(KEY_ESC) != 0;
}

} // namespace

struct EvdevFilterDevice::Keyboard {
    std::string path;
    int source = -1;
    int mirror = -1;
    bool grabbed = false;
    bool resyncing = false;  // after SYN_DROPPED, until the next SYN_REPORT
    FilterRouter router;
    std::set<uint16_t> passedDown;    // evdev codes pressed through the mirror
    std::set<uint16_t> physicalDown;  // evdev codes down on the keyboard, for the panic chord
};

EvdevFilterDevice::EvdevFilterDevice(std::vector<UsbId> keyboards, std::unique_ptr<EvdevIo> io)
    : m_keyboards(std::move(keyboards)), m_io(std::move(io))
{
    for (auto& fd : m_signalGrabs)
        fd = -1;
    for (auto& fd : m_signalMirrors)
        fd = -1;
}

EvdevFilterDevice::~EvdevFilterDevice()
{
    Close();
}

bool EvdevFilterDevice::Open()
{
    if (m_open)
        return true;
    // The filter needs a mirror for the keys it passes on; without uinput it is not there.
    if (!m_io->UinputAvailable())
        return false;
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        return false;
    {
        std::lock_guard lock(m_requestMutex);
        m_stopRequested = false;
    }
    m_open = true;
    m_reader = std::thread([this] { Run(); });
    return true;
}

bool EvdevFilterDevice::IsOpen() const
{
    return m_open;
}

void EvdevFilterDevice::Close()
{
    if (!m_open.exchange(false))
        return;
    {
        std::lock_guard lock(m_requestMutex);
        m_stopRequested = true;
    }
    m_applied.notify_all();
    Wake();
    m_reader.join();
    close(m_wakeFd);
    m_wakeFd = -1;
    m_events.Cancel();
}

bool EvdevFilterDevice::DeviceControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    if (!m_open)
        return false;
    switch (code) {
    case kFilterSetKeyTable: {
        if (input.size() != kKeyTableBytes && input.size() != kZeroKeyTableBytes)
            return false;
        std::set<uint16_t> table;
        for (size_t i = 0; i + 4 <= input.size(); i += 4)
            if (const uint16_t key = static_cast<uint16_t>(input[i] | (input[i + 1] << 8)))
                table.insert(key);
        if (input.size() == kZeroKeyTableBytes && table.empty()) {
            // The opening of a table change: the table in force stays until the new one comes,
            // so the keyboard stays grabbed and its held keys stay held across the change.
            std::lock_guard lock(m_requestMutex);
            m_zeroTablePending = true;
            return true;
        }
        return RequestTable(std::move(table));
    }
    case kFilterTableLoaded: {  // look again for keyboards plugged in since the last table
        bool zero = false;
        {
            std::lock_guard lock(m_requestMutex);
            m_rescanRequested = true;
            zero = m_zeroTablePending;
        }
        Wake();
        return zero ? RequestTable({}) : true;
    }
    case kFilterTableApplied: {
        bool zero = false;
        {
            std::lock_guard lock(m_requestMutex);
            zero = m_zeroTablePending;
        }
        return zero ? RequestTable({}) : true;
    }
    case kFilterWaitKeyEvent: {
        FilterKeyEvent ev;
        if (output.size() < sizeof(ev) || !m_events.Wait(ev))
            return false;
        std::copy(ev.bytes.begin(), ev.bytes.end(), output.begin());
        return true;
    }
    default:
        return false;
    }
}

bool EvdevFilterDevice::RequestTable(std::set<uint16_t> table)
{
    std::unique_lock lock(m_requestMutex);
    m_zeroTablePending = false;
    m_requestedTable = std::move(table);
    const uint64_t generation = ++m_requestedGeneration;
    lock.unlock();
    Wake();
    // The table is in force when the control returns.
    lock.lock();
    return m_applied.wait_for(lock, kTableSwapLimit,
                             [&] { return m_appliedGeneration >= generation || m_stopRequested; });
}

void EvdevFilterDevice::CancelPendingIo()
{
    m_events.Cancel();
}

void EvdevFilterDevice::ResetCancel()
{
    m_events.ResetCancel();
}

void EvdevFilterDevice::EmergencyRelease() noexcept
{
    for (auto& fd : m_signalGrabs)
        if (const int f = fd.load(); f >= 0)
            m_io->Grab(f, false);
    size_t bytes = 0;
    const void* releases = ReleaseEverythingEvents(bytes);
    for (auto& fd : m_signalMirrors)
        if (const int f = fd.load(); f >= 0)
            m_io->WriteAll(f, releases, bytes);
}

void EvdevFilterDevice::SuspendForStop() noexcept
{
    // While stopped the keyboard goes straight to the system, with nothing left down on the mirror.
    EmergencyRelease();
}

void EvdevFilterDevice::ResumeAfterStop() noexcept
{
    m_resumeRequested = true;
    Wake();
}

void EvdevFilterDevice::Wake() noexcept
{
    const uint64_t one = 1;
    if (write(m_wakeFd, &one, sizeof(one)) != sizeof(one)) {
        // The counter is already non-zero (a wake is pending): nothing more to do.
    }
}

void EvdevFilterDevice::Run()
{
    // The first half of a remapped key's way (the monitor thread takes the second): a busy
    // machine must not hold the read of the keyboard's event back.
    const PreciseTiming timing;
    while (ApplyRequests()) {
        std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}, {m_io->HotplugFd(), POLLIN, 0}};
        bool waitingForGrab = false;
        for (const auto& kb : m_attached) {
            fds.push_back({kb->source, POLLIN, 0});
            fds.push_back({kb->mirror, POLLIN, 0});
            waitingForGrab = waitingForGrab || (!kb->grabbed && !m_panicked);
        }
        if (poll(fds.data(), fds.size(), waitingForGrab ? kGrabRetryMs : -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            if (read(m_wakeFd, &count, sizeof(count)) < 0) {
                // Nothing was pending after all.
            }
        }
        const size_t count = m_attached.size();
        for (size_t i = 0; i < count; ++i) {
            Keyboard& kb = *m_attached[i];
            if (kb.source >= 0 && !kb.grabbed)
                TryGrab(kb);
            if (kb.source >= 0 && (fds[2 + 2 * i].revents & (POLLIN | POLLERR | POLLHUP)))
                Pump(kb);
            if (kb.source >= 0 && kb.mirror >= 0 && (fds[3 + 2 * i].revents & POLLIN))
                ForwardLeds(kb);
        }
        if (std::erase_if(m_attached, [](const auto& kb) { return kb->source < 0; }) != 0)
            PublishFds();
        // A keyboard plugged in (or back) while keys are held back is taken at once.
        if ((fds[1].revents & POLLIN) && m_io->TakeHotplug() && !m_table.empty() && !m_panicked)
            Rescan();
    }
    DropAll();
}

bool EvdevFilterDevice::ApplyRequests()
{
    std::optional<std::set<uint16_t>> table;
    uint64_t generation = 0;
    bool rescan = false;
    {
        std::lock_guard lock(m_requestMutex);
        if (m_stopRequested)
            return false;
        if (m_requestedGeneration != m_appliedGeneration) {
            table = m_requestedTable;
            generation = m_requestedGeneration;
        }
        rescan = m_rescanRequested;
        m_rescanRequested = false;
    }
    if (m_resumeRequested.exchange(false))
        Resume();
    if (table) {
        ApplyTable(std::move(*table));
        {
            std::lock_guard lock(m_requestMutex);
            m_appliedGeneration = generation;
        }
        m_applied.notify_all();
    } else if (rescan && !m_table.empty() && !m_panicked) {
        Rescan();
    }
    return true;
}

void EvdevFilterDevice::ApplyTable(std::set<uint16_t> table)
{
    m_table = std::move(table);
    m_panicked = false;
    if (m_table.empty()) {
        // Nothing to hold back: give every keyboard back to the system.
        DropAll();
        return;
    }
    for (auto& kb : m_attached)
        kb->router.SetHeldUsages(m_table);
    Rescan();
}

void EvdevFilterDevice::Resume()
{
    // The stop handler let go of every grab and released everything on the mirrors; what
    // happened meanwhile reached the system directly, so the queued events are not passed again.
    for (auto& kb : m_attached) {
        kb->grabbed = false;
        kb->passedDown.clear();
        Pump(*kb);
        if (kb->source >= 0)
            Resync(*kb);
    }
    std::erase_if(m_attached, [](const auto& kb) { return kb->source < 0; });
    PublishFds();
}

void EvdevFilterDevice::Rescan()
{
    for (const std::string& path : m_io->EventNodes()) {
        if (std::any_of(m_attached.begin(), m_attached.end(), [&](const auto& kb) { return kb->path == path; }))
            continue;
        const int fd = m_io->OpenNode(path);
        if (fd < 0)
            continue;
        UsbId id;
        bool isKeyboard = false;
        const bool wanted = m_io->Describe(fd, id, isKeyboard) && isKeyboard && id.vendor != kVirtualDeviceVendorId &&
                            (m_keyboards.empty() || std::any_of(m_keyboards.begin(), m_keyboards.end(), [&](const UsbId& k) {
                                 return k.vendor == id.vendor && k.product == id.product;
                             }));
        if (!wanted) {
            m_io->CloseNode(fd);
            continue;
        }
        auto kb = std::make_unique<Keyboard>();
        kb->path = path;
        kb->source = fd;
        kb->router.SetHeldUsages(m_table);
        m_attached.push_back(std::move(kb));
        TryGrab(*m_attached.back());
    }
    std::erase_if(m_attached, [](const auto& kb) { return kb->source < 0; });
    PublishFds();
}

bool EvdevFilterDevice::TryGrab(Keyboard& kb)
{
    if (m_panicked || kb.grabbed)
        return kb.grabbed;
    // Grabbing while a key is down would leave that key down for the rest of the system; wait
    // until the keyboard is idle.
    KeysDownBits down;
    if (!m_io->KeysDown(kb.source, down) || down.any())
        return false;
    if (kb.mirror < 0)
        kb.mirror = m_io->CreateMirror(kb.source);
    if (kb.mirror < 0 || !m_io->Grab(kb.source, true))
        return false;
    // Events queued before the grab have reached the system already.
    Pump(kb);
    if (kb.source < 0)
        return false;
    kb.grabbed = true;
    kb.passedDown.clear();
    kb.physicalDown.clear();
    PublishFds();
    return true;
}

void EvdevFilterDevice::Drop(Keyboard& kb)
{
    if (kb.grabbed)
        m_io->Grab(kb.source, false);
    kb.grabbed = false;
    if (kb.mirror >= 0)
        m_io->DestroyMirror(kb.mirror);  // releases whatever passed through and is still down
    kb.mirror = -1;
    if (kb.source >= 0)
        m_io->CloseNode(kb.source);
    kb.source = -1;
}

void EvdevFilterDevice::DropAll()
{
    for (auto& kb : m_attached) {
        Report(kb->router.ReleaseUnless([](uint16_t) { return false; }));
        Drop(*kb);
    }
    m_attached.clear();
    PublishFds();
}

void EvdevFilterDevice::Pump(Keyboard& kb)
{
    input_event in[64];
    for (;;) {
        const ssize_t n = m_io->Read(kb.source, in, sizeof(in));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            // Unplugged (ENODEV): what its held keys injected is released, the mirror goes.
            Report(kb.router.ReleaseUnless([](uint16_t) { return false; }));
            Drop(kb);
            return;
        }
        std::vector<input_event> pass;
        for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(input_event); ++i)
            if (!Route(kb, in[i], pass))
                return;
        if (pass.empty() || !kb.grabbed)
            continue;
        // While the process is being stopped the keyboard already goes to the system directly.
        const StopGuardedWrite gate;
        if (gate.Allowed() && !m_io->WriteAll(kb.mirror, pass.data(), pass.size() * sizeof(input_event))) {
            // The mirror is gone: stop filtering this keyboard rather than swallow its keys.
            Report(kb.router.ReleaseUnless([](uint16_t) { return false; }));
            Drop(kb);
            return;
        }
    }
}

bool EvdevFilterDevice::Route(Keyboard& kb, const input_event& ev, std::vector<input_event>& pass)
{
    if (kb.resyncing) {
        if (ev.type == EV_SYN && ev.code == SYN_REPORT) {
            kb.resyncing = false;
            Resync(kb);
        }
        return true;
    }
    if (ev.type == EV_SYN && ev.code == SYN_DROPPED) {
        // Events were lost: drop the rest of this report, then read the state again.
        kb.resyncing = true;
        return true;
    }
    if (ev.type == EV_KEY && ev.value == 1)
        kb.physicalDown.insert(ev.code);
    else if (ev.type == EV_KEY && ev.value == 0)
        kb.physicalDown.erase(ev.code);
    if (!kb.grabbed) {
        // The system sees these itself; only a held key's release is still ours to report.
        if (ev.type == EV_KEY && ev.value == 0)
            Report(kb.router.ReleaseUnless([&](uint16_t code) { return code != ev.code; }));
        return true;
    }
    if (ev.type == EV_KEY && ev.value == 1 && IsPanicChord(kb.physicalDown)) {
        Panic();
        return false;
    }
    if (ev.type == EV_KEY) {
        const auto d = kb.router.Route(ev.code, ev.value);
        if (d.action == FilterRouter::Action::Report) {
            m_events.Push(FilterKeyEvent::Make(d.usage, d.pressed));
            return true;
        }
        // The mirror repeats by itself, with the keyboard's settings: passing the keyboard's
        // repeats on as well would repeat twice as fast.
        if (d.action == FilterRouter::Action::Drop || ev.value == 2)
            return true;
        if (ev.value == 1)
            kb.passedDown.insert(ev.code);
        else if (ev.value == 0)
            kb.passedDown.erase(ev.code);
    }
    pass.push_back(ev);
    return true;
}

void EvdevFilterDevice::Resync(Keyboard& kb)
{
    KeysDownBits down;
    if (!m_io->KeysDown(kb.source, down))
        down.reset();
    const auto isDown = [&](uint16_t code) { return code < kKeyCodeCount && down[code]; };
    Report(kb.router.ReleaseUnless(isDown));
    std::set<uint16_t> gone;
    for (uint16_t code : kb.passedDown)
        if (!isDown(code))
            gone.insert(code);
    ReleaseOnMirror(kb, gone);
    kb.physicalDown.clear();
    for (size_t code = 0; code < kKeyCodeCount; ++code)
        if (down[code])
            kb.physicalDown.insert(static_cast<uint16_t>(code));
}

void EvdevFilterDevice::Report(const std::vector<FilterRouter::Decision>& releases)
{
    for (const auto& d : releases)
        m_events.Push(FilterKeyEvent::Make(d.usage, false));
}

void EvdevFilterDevice::ReleaseOnMirror(Keyboard& kb, const std::set<uint16_t>& codes)
{
    if (kb.mirror < 0 || codes.empty())
        return;
    std::vector<input_event> releases;
    for (uint16_t code : codes) {
        releases.push_back(input_event{{}, EV_KEY, code, 0});
        kb.passedDown.erase(code);
    }
    releases.push_back(input_event{{}, EV_SYN, SYN_REPORT, 0});
    const StopGuardedWrite gate;  // the stop handler releases everything on the mirror itself
    if (gate.Allowed() && !m_io->WriteAll(kb.mirror, releases.data(), releases.size() * sizeof(input_event))) {
        // A mirror that takes no writes holds nothing down either.
    }
}

void EvdevFilterDevice::Panic()
{
    // First what needs no lock and no other thread: the virtual device and the filter let go of
    // everything even when the program's threads are stuck.
    RunEmergencyActions();
    for (auto& kb : m_attached) {
        Report(kb->router.ReleaseUnless([](uint16_t) { return false; }));
        ReleaseOnMirror(*kb, std::set<uint16_t>(kb->passedDown));
        if (kb->grabbed)
            m_io->Grab(kb->source, false);
        kb->grabbed = false;
    }
    m_panicked = true;
    PublishFds();
}

void EvdevFilterDevice::ForwardLeds(Keyboard& kb)
{
    input_event in[16];
    const ssize_t n = m_io->Read(kb.mirror, in, sizeof(in));
    if (n <= 0)
        return;
    std::vector<input_event> leds;
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(input_event); ++i)
        if (in[i].type == EV_LED)
            leds.push_back(in[i]);
    if (!leds.empty()) {
        leds.push_back(input_event{{}, EV_SYN, SYN_REPORT, 0});
        if (!m_io->WriteAll(kb.source, leds.data(), leds.size() * sizeof(input_event))) {
            // Opened read-only: the keyboard's LEDs then keep their state.
        }
    }
}

void EvdevFilterDevice::PublishFds()
{
    size_t i = 0;
    for (const auto& kb : m_attached) {
        if (i >= kMaxSignalFds)
            break;
        m_signalGrabs[i] = kb->grabbed ? kb->source : -1;
        m_signalMirrors[i] = kb->mirror;
        ++i;
    }
    for (; i < kMaxSignalFds; ++i) {
        m_signalGrabs[i] = -1;
        m_signalMirrors[i] = -1;
    }
}

} // namespace platform
