#include "platform/input/EvdevFilterDevice.h"

#include "platform/process/ProcessSignals.h"
#include "platform/input/ReleaseEverything.h"
#include "platform/input/VirtualHidDevice.h"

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
    : keyboards_(std::move(keyboards)), io_(std::move(io))
{
    for (auto& fd : signalGrabs_)
        fd = -1;
    for (auto& fd : signalMirrors_)
        fd = -1;
}

EvdevFilterDevice::~EvdevFilterDevice()
{
    Close();
}

bool EvdevFilterDevice::Open()
{
    if (open_)
        return true;
    // The filter needs a mirror for the keys it passes on; without uinput it is not there.
    if (!io_->UinputAvailable())
        return false;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return false;
    {
        std::lock_guard lock(requestMutex_);
        stopRequested_ = false;
    }
    open_ = true;
    reader_ = std::thread([this] { Run(); });
    return true;
}

bool EvdevFilterDevice::IsOpen() const
{
    return open_;
}

void EvdevFilterDevice::Close()
{
    if (!open_.exchange(false))
        return;
    {
        std::lock_guard lock(requestMutex_);
        stopRequested_ = true;
    }
    applied_.notify_all();
    Wake();
    reader_.join();
    close(wakeFd_);
    wakeFd_ = -1;
    events_.Cancel();
}

bool EvdevFilterDevice::DeviceControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    if (!open_)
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
            std::lock_guard lock(requestMutex_);
            zeroTablePending_ = true;
            return true;
        }
        return RequestTable(std::move(table));
    }
    case kFilterTableLoaded: {  // look again for keyboards plugged in since the last table
        bool zero = false;
        {
            std::lock_guard lock(requestMutex_);
            rescanRequested_ = true;
            zero = zeroTablePending_;
        }
        Wake();
        return zero ? RequestTable({}) : true;
    }
    case kFilterTableApplied: {
        bool zero = false;
        {
            std::lock_guard lock(requestMutex_);
            zero = zeroTablePending_;
        }
        return zero ? RequestTable({}) : true;
    }
    case kFilterWaitKeyEvent: {
        FilterKeyEvent ev;
        if (output.size() < sizeof(ev) || !events_.Wait(ev))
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
    std::unique_lock lock(requestMutex_);
    zeroTablePending_ = false;
    requestedTable_ = std::move(table);
    const uint64_t generation = ++requestedGeneration_;
    lock.unlock();
    Wake();
    // The table is in force when the control returns.
    lock.lock();
    return applied_.wait_for(lock, kTableSwapLimit,
                             [&] { return appliedGeneration_ >= generation || stopRequested_; });
}

void EvdevFilterDevice::CancelPendingIo()
{
    events_.Cancel();
}

void EvdevFilterDevice::ResetCancel()
{
    events_.ResetCancel();
}

void EvdevFilterDevice::EmergencyRelease() noexcept
{
    for (auto& fd : signalGrabs_)
        if (const int f = fd.load(); f >= 0)
            io_->Grab(f, false);
    size_t bytes = 0;
    const void* releases = ReleaseEverythingEvents(bytes);
    for (auto& fd : signalMirrors_)
        if (const int f = fd.load(); f >= 0)
            io_->WriteAll(f, releases, bytes);
}

void EvdevFilterDevice::SuspendForStop() noexcept
{
    // While stopped the keyboard goes straight to the system, with nothing left down on the mirror.
    EmergencyRelease();
}

void EvdevFilterDevice::ResumeAfterStop() noexcept
{
    resumeRequested_ = true;
    Wake();
}

void EvdevFilterDevice::Wake() noexcept
{
    const uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof(one)) != sizeof(one)) {
        // The counter is already non-zero (a wake is pending): nothing more to do.
    }
}

void EvdevFilterDevice::Run()
{
    while (ApplyRequests()) {
        std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}, {io_->HotplugFd(), POLLIN, 0}};
        bool waitingForGrab = false;
        for (const auto& kb : attached_) {
            fds.push_back({kb->source, POLLIN, 0});
            fds.push_back({kb->mirror, POLLIN, 0});
            waitingForGrab = waitingForGrab || (!kb->grabbed && !panicked_);
        }
        if (poll(fds.data(), fds.size(), waitingForGrab ? kGrabRetryMs : -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            if (read(wakeFd_, &count, sizeof(count)) < 0) {
                // Nothing was pending after all.
            }
        }
        const size_t count = attached_.size();
        for (size_t i = 0; i < count; ++i) {
            Keyboard& kb = *attached_[i];
            if (kb.source >= 0 && !kb.grabbed)
                TryGrab(kb);
            if (kb.source >= 0 && (fds[2 + 2 * i].revents & (POLLIN | POLLERR | POLLHUP)))
                Pump(kb);
            if (kb.source >= 0 && kb.mirror >= 0 && (fds[3 + 2 * i].revents & POLLIN))
                ForwardLeds(kb);
        }
        if (std::erase_if(attached_, [](const auto& kb) { return kb->source < 0; }) != 0)
            PublishFds();
        // A keyboard plugged in (or back) while keys are held back is taken at once.
        if ((fds[1].revents & POLLIN) && io_->TakeHotplug() && !table_.empty() && !panicked_)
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
        std::lock_guard lock(requestMutex_);
        if (stopRequested_)
            return false;
        if (requestedGeneration_ != appliedGeneration_) {
            table = requestedTable_;
            generation = requestedGeneration_;
        }
        rescan = rescanRequested_;
        rescanRequested_ = false;
    }
    if (resumeRequested_.exchange(false))
        Resume();
    if (table) {
        ApplyTable(std::move(*table));
        {
            std::lock_guard lock(requestMutex_);
            appliedGeneration_ = generation;
        }
        applied_.notify_all();
    } else if (rescan && !table_.empty() && !panicked_) {
        Rescan();
    }
    return true;
}

void EvdevFilterDevice::ApplyTable(std::set<uint16_t> table)
{
    table_ = std::move(table);
    panicked_ = false;
    if (table_.empty()) {
        // Nothing to hold back: give every keyboard back to the system.
        DropAll();
        return;
    }
    for (auto& kb : attached_)
        kb->router.SetHeldUsages(table_);
    Rescan();
}

void EvdevFilterDevice::Resume()
{
    // The stop handler let go of every grab and released everything on the mirrors; what
    // happened meanwhile reached the system directly, so the queued events are not passed again.
    for (auto& kb : attached_) {
        kb->grabbed = false;
        kb->passedDown.clear();
        Pump(*kb);
        if (kb->source >= 0)
            Resync(*kb);
    }
    std::erase_if(attached_, [](const auto& kb) { return kb->source < 0; });
    PublishFds();
}

void EvdevFilterDevice::Rescan()
{
    for (const std::string& path : io_->EventNodes()) {
        if (std::any_of(attached_.begin(), attached_.end(), [&](const auto& kb) { return kb->path == path; }))
            continue;
        const int fd = io_->OpenNode(path);
        if (fd < 0)
            continue;
        UsbId id;
        bool isKeyboard = false;
        const bool wanted = io_->Describe(fd, id, isKeyboard) && isKeyboard && id.vendor != kVirtualDeviceVendorId &&
                            (keyboards_.empty() || std::any_of(keyboards_.begin(), keyboards_.end(), [&](const UsbId& k) {
                                 return k.vendor == id.vendor && k.product == id.product;
                             }));
        if (!wanted) {
            io_->CloseNode(fd);
            continue;
        }
        auto kb = std::make_unique<Keyboard>();
        kb->path = path;
        kb->source = fd;
        kb->router.SetHeldUsages(table_);
        attached_.push_back(std::move(kb));
        TryGrab(*attached_.back());
    }
    std::erase_if(attached_, [](const auto& kb) { return kb->source < 0; });
    PublishFds();
}

bool EvdevFilterDevice::TryGrab(Keyboard& kb)
{
    if (panicked_ || kb.grabbed)
        return kb.grabbed;
    // Grabbing while a key is down would leave that key down for the rest of the system; wait
    // until the keyboard is idle.
    KeysDownBits down;
    if (!io_->KeysDown(kb.source, down) || down.any())
        return false;
    if (kb.mirror < 0)
        kb.mirror = io_->CreateMirror(kb.source);
    if (kb.mirror < 0 || !io_->Grab(kb.source, true))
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
        io_->Grab(kb.source, false);
    kb.grabbed = false;
    if (kb.mirror >= 0)
        io_->DestroyMirror(kb.mirror);  // releases whatever passed through and is still down
    kb.mirror = -1;
    if (kb.source >= 0)
        io_->CloseNode(kb.source);
    kb.source = -1;
}

void EvdevFilterDevice::DropAll()
{
    for (auto& kb : attached_) {
        Report(kb->router.ReleaseUnless([](uint16_t) { return false; }));
        Drop(*kb);
    }
    attached_.clear();
    PublishFds();
}

void EvdevFilterDevice::Pump(Keyboard& kb)
{
    input_event in[64];
    for (;;) {
        const ssize_t n = io_->Read(kb.source, in, sizeof(in));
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
        if (!pass.empty() && kb.grabbed && !io_->WriteAll(kb.mirror, pass.data(), pass.size() * sizeof(input_event))) {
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
            events_.Push(FilterKeyEvent::Make(d.usage, d.pressed));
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
    if (!io_->KeysDown(kb.source, down))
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
        events_.Push(FilterKeyEvent::Make(d.usage, false));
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
    if (!io_->WriteAll(kb.mirror, releases.data(), releases.size() * sizeof(input_event))) {
        // A mirror that takes no writes holds nothing down either.
    }
}

void EvdevFilterDevice::Panic()
{
    // First what needs no lock and no other thread: the virtual device and the filter let go of
    // everything even when the program's threads are stuck.
    RunEmergencyActions();
    for (auto& kb : attached_) {
        Report(kb->router.ReleaseUnless([](uint16_t) { return false; }));
        ReleaseOnMirror(*kb, std::set<uint16_t>(kb->passedDown));
        if (kb->grabbed)
            io_->Grab(kb->source, false);
        kb->grabbed = false;
    }
    panicked_ = true;
    PublishFds();
}

void EvdevFilterDevice::ForwardLeds(Keyboard& kb)
{
    input_event in[16];
    const ssize_t n = io_->Read(kb.mirror, in, sizeof(in));
    if (n <= 0)
        return;
    std::vector<input_event> leds;
    for (size_t i = 0; i < static_cast<size_t>(n) / sizeof(input_event); ++i)
        if (in[i].type == EV_LED)
            leds.push_back(in[i]);
    if (!leds.empty()) {
        leds.push_back(input_event{{}, EV_SYN, SYN_REPORT, 0});
        if (!io_->WriteAll(kb.source, leds.data(), leds.size() * sizeof(input_event))) {
            // Opened read-only: the keyboard's LEDs then keep their state.
        }
    }
}

void EvdevFilterDevice::PublishFds()
{
    size_t i = 0;
    for (const auto& kb : attached_) {
        if (i >= kMaxSignalFds)
            break;
        signalGrabs_[i] = kb->grabbed ? kb->source : -1;
        signalMirrors_[i] = kb->mirror;
        ++i;
    }
    for (; i < kMaxSignalFds; ++i) {
        signalGrabs_[i] = -1;
        signalMirrors_[i] = -1;
    }
}

} // namespace platform
