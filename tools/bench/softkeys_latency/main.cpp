// Added latency of a remapped key, the span a user waits on: from the keyboard's event (the
// benchmark writes a press or release with its SYN_REPORT into the pipe that stands in for the
// keyboard's evdev node) to the return of the injection's write(2) on the virtual device's
// descriptor (a pipe stands in for /dev/uinput). Between them: the evdev filter's reader thread
// waking and reading the event, routing it, the hand-over to the monitor, the key map, the
// report, its decoding into input events and the write.
//   burst: events back to back (the next once the last one's write returned), 20 000 of them;
//   typing: one every 50 to 150 ms, as fingers type, 400 of them (override: argv[1]), where the
//   threads sleep between keys;
//   idle / loaded: the machine as it is, and with a spinning process on every core at the
//   normal priority;
//   _root / _user: as the user who started the benchmark and, when that is root, as nobody (no
//   real-time limit: what RealtimeKit, where it runs, grants).
// remap_cpu_per_event: the CPU time of the whole key path (every thread of the process but the
// benchmark's own, which only writes the events and waits, and the pipe's drain, which stands
// for the reader of the virtual device) per event.
#include "../BenchDevice.h"
#include "../BenchHalves.h"
#include "PipeKeyboard.h"
#include "platform/input/EvdevFilterDevice.h"
#include "softkeys/HeadlessHost.h"
#include "softkeys/SoftKeyExecution.h"
#include "store/DataStore.h"

#include <linux/input.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;

using keystead::softkeys::FilterMonitor;
using keystead::softkeys::HeadlessClipboard;
using keystead::softkeys::HeadlessSessionState;
using keystead::softkeys::HeadlessShell;
using keystead::softkeys::HeadlessSoftKeyHost;
using keystead::softkeys::SoftKeyExecution;
using keystead::softkeys::VHidev;

namespace {

constexpr int kBurstEvents = 20000;
constexpr int kUsage = 0x3A;        // F1 on the keyboard page
constexpr uint16_t kEvdevCode = KEY_F1;

struct Samples {
    std::atomic<int64_t> sentAt{0};  // set by the benchmark before each event
    std::mutex mutex;
    std::condition_variable done;
    int written = 0;
    std::vector<double> latency;
};

void OnWritten(void* context, int64_t wall, int64_t)
{
    auto& s = *static_cast<Samples*>(context);
    const int64_t sent = s.sentAt.exchange(0);
    if (sent == 0)
        return;  // not a key's write (the releases when the table changes)
    std::lock_guard lock(s.mutex);
    s.latency.push_back(static_cast<double>(wall - sent) / 1000.0);
    ++s.written;
    s.done.notify_one();
}

double ProcessCpuNanos()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e9 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e3;
}

// Sends `events` keys (press, release, ...), back to back or spaced like typing, and prints
// the figures.
bool Measure(bench::PipeKeyboard& keyboard, bench::PipeDevice& device, Samples& samples, int events, bool typing,
             const std::string& name)
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> gapMs(50, 150);
    {
        std::lock_guard lock(samples.mutex);
        samples.latency.clear();
    }
    samples.latency.reserve(std::size_t(events));
    const double cpu0 = ProcessCpuNanos();
    const int64_t ownCpu0 = bench::Nanos(CLOCK_THREAD_CPUTIME_ID);
    const int64_t drainCpu0 = device.DrainCpuNanos();
    for (int i = 0; i < events; ++i) {
        if (typing)
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
        std::unique_lock lock(samples.mutex);
        const int before = samples.written;
        samples.sentAt = bench::Nanos(CLOCK_MONOTONIC);
        if (!keyboard.Key(kEvdevCode, i % 2 == 0 ? 1 : 0))
            return false;
        if (!samples.done.wait_for(lock, std::chrono::seconds(5), [&] { return samples.written != before; }))
            return false;
    }
    const double pathCpu = ProcessCpuNanos() - cpu0 - double(bench::Nanos(CLOCK_THREAD_CPUTIME_ID) - ownCpu0) -
                           double(device.DrainCpuNanos() - drainCpu0);
    std::printf("remap_latency_p50_%s: %.2f us\n", name.c_str(), bench::Percentile(samples.latency, 0.50));
    std::printf("remap_latency_p99_%s: %.2f us\n", name.c_str(), bench::Percentile(samples.latency, 0.99));
    std::printf("remap_latency_p999_%s: %.2f us\n", name.c_str(), bench::Percentile(samples.latency, 0.999));
    std::printf("remap_cpu_per_event_%s: %.2f us\n", name.c_str(), pathCpu / events / 1000.0);
    std::fflush(stdout);
    return true;
}

int RunHalf(const std::string& user, int typingEvents)
{
    Samples samples;
    DataStore store;
    if (!store.OpenDatabaseFile(L":memory:"))
        return 1;
    KeyMacroData key;
    key.profile = 1;
    key.key_code = kUsage;
    key.macro_type = 2;
    key.macro_value = 4;
    store.SaveKeyAssignment(key);

    auto io = std::make_unique<bench::PipeKeyboard>();
    bench::PipeKeyboard& keyboard = *io;
    auto pipeDevice = std::make_unique<bench::PipeDevice>(&OnWritten, &samples);
    bench::PipeDevice& device = *pipeDevice;
    VHidev vhid(std::move(pipeDevice));
    FilterMonitor monitor(std::make_unique<platform::EvdevFilterDevice>(std::vector<platform::UsbId>{}, std::move(io)));
    HeadlessSessionState session;
    HeadlessSoftKeyHost host;
    HeadlessClipboard clipboard;
    HeadlessShell shell;
    SoftKeyExecution exec(vhid, monitor, store, session, host, clipboard, shell);
    if (!vhid.ReopenVirtualDevice())
        return 2;
    exec.Connect();
    exec.RefreshKeyTable();
    if (!monitor.IsFilterOpen())
        return 3;

    bool ok = true;
    for (const bool loaded : {false, true}) {
        std::unique_ptr<bench::BusyCores> load;
        if (loaded)
            load = std::make_unique<bench::BusyCores>();
        const std::string tail = std::string(loaded ? "_loaded" : "_idle") + user;
        ok = ok && Measure(keyboard, device, samples, kBurstEvents, false, "burst" + tail);
        ok = ok && Measure(keyboard, device, samples, typingEvents, true, "typing" + tail);
    }
    monitor.StopMonitor();
    return ok ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    const int typingEvents = argc > 1 ? std::max(2, std::atoi(argv[1])) : 400;
    return bench::RunAsRootAndUser([&](const std::string& user) { return RunHalf(user, typingEvents); });
}
