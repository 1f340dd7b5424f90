// Added latency of a remapped key, the span a user waits on: from the moment the filter queues
// the key event to the return of the injection's write(2) on the virtual device's descriptor
// (a pipe stands in for /dev/uinput). Between them: the filter's queue, the monitor thread
// waking, the key map, the report, its decoding into input events and the write. 100 000
// events on the simulated filter; also the monitor thread's CPU time per event.
#include "../BenchDevice.h"
#include "platform/sim/SimulatedFilterDevice.h"
#include "softkeys/HeadlessHost.h"
#include "softkeys/SoftKeyExecution.h"
#include "store/DataStore.h"

#include <algorithm>
#include <cstdio>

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

constexpr int kEvents = 100000;
constexpr int kKeyCode = 0x3A;

struct Samples {
    std::atomic<int64_t> queuedAt{0};  // set by the bench thread before each key
    std::vector<double> latency;
    int64_t firstCpu = -1;
    int64_t lastCpu = 0;
};

void OnWritten(void* context, int64_t wall, int64_t cpu)
{
    auto& s = *static_cast<Samples*>(context);
    const int64_t queued = s.queuedAt.exchange(0);
    if (queued == 0)
        return;  // not a key's write (the release at start-up)
    s.latency.push_back(static_cast<double>(wall - queued) / 1000.0);
    if (s.firstCpu < 0)
        s.firstCpu = cpu;
    s.lastCpu = cpu;
}

} // namespace

int main()
{
    Samples samples;
    samples.latency.reserve(kEvents);
    DataStore store;
    if (!store.OpenDatabaseFile(L":memory:"))
        return 1;
    KeyMacroData key;
    key.profile = 1;
    key.key_code = kKeyCode;
    key.macro_type = 2;
    key.macro_value = 4;
    store.SaveKeyAssignment(key);

    VHidev vhid(std::make_unique<bench::PipeDevice>(&OnWritten, &samples));
    auto filter = std::make_unique<platform::SimulatedFilterDevice>();
    platform::SimulatedFilterDevice* keys = filter.get();
    FilterMonitor monitor(std::move(filter));
    HeadlessSessionState session;
    HeadlessSoftKeyHost host;
    HeadlessClipboard clipboard;
    HeadlessShell shell;
    SoftKeyExecution exec(vhid, monitor, store, session, host, clipboard, shell);
    if (!vhid.ReopenVirtualDevice())
        return 2;
    exec.Connect();
    exec.RefreshKeyTable();
    keys->WaitUntilHandled();

    for (int i = 0; i < kEvents; ++i) {
        samples.queuedAt = bench::Nanos(CLOCK_MONOTONIC);
        keys->PressPhysicalKey(kKeyCode, i % 2 == 0);
        keys->WaitUntilHandled();
    }
    monitor.StopMonitor();
    if (samples.latency.size() != static_cast<size_t>(kEvents))
        return 3;

    std::printf("remap_latency_p50: %.2f us\n", bench::Percentile(samples.latency, 0.50));
    std::printf("remap_latency_p99: %.2f us\n", bench::Percentile(samples.latency, 0.99));
    std::printf("remap_latency_p999: %.2f us\n", bench::Percentile(samples.latency, 0.999));
    std::printf("remap_cpu_per_event: %.2f us\n",
                static_cast<double>(samples.lastCpu - samples.firstCpu) / (kEvents - 1) / 1000.0);
    return 0;
}
