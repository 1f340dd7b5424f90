// How exactly a macro keeps its time, the span a user hears and sees: a macro of 200 events with
// the same delay (5, 10 and 50 ms) played by the macro player through the real uinput writer on
// a pipe. Each event's error is the time its write returned, from the first event's, less its
// intended offset (the sum of the delays before it); the figures are the median and 99th
// percentile of the error's size and the drift (the last event's error).
//   _idle / _loaded: the machine as it is, and with a spinning process on every core;
//   _root / _user: as the user who started the benchmark and, when that is root, as nobody (no
//   real-time limit: what RealtimeKit, where it runs, grants).
#include "../BenchDevice.h"
#include "../BenchHalves.h"
#include "macros/MacroPlayer.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <cmath>
#include <cstdio>

using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

using keystead::softkeys::VHidev;

namespace {

constexpr int kEvents = 200;

void OnWritten(void* context, int64_t wall, int64_t)
{
    static_cast<std::vector<int64_t>*>(context)->push_back(wall);
}

int Measure(const std::string& tail)
{
    DataStore store;
    if (!store.OpenDatabaseFile(L":memory:"))
        return 1;
    for (const int delay : {5, 10, 50}) {
        MacroData macro;
        macro.name = L"timing";
        macro.play_times = 1;
        const int id = store.AddMacroWithSettings(macro);
        for (int i = 0; i < kEvents; ++i) {
            MacroRecordData ev;
            ev.macro_id = id;
            ev.record_index = i;
            ev.type = i % 2 == 0 ? 2 : 3;  // press, release
            ev.value = 'A';
            ev.delay_time = delay;
            store.AddMacroEvent(ev);
        }
        std::vector<int64_t> writes;
        writes.reserve(kEvents + 8);
        VHidev vhid(std::make_unique<bench::PipeDevice>(&OnWritten, &writes));
        keystead::macros::MacroPlayer player(vhid, store);
        player.PlayMacro(id);
        // Four reports release everything before the events and four after them.
        if (writes.size() != kEvents + 8)
            return 2;
        std::vector<double> errors;
        double drift = 0;
        for (int i = 0; i < kEvents; ++i) {
            const double error =
                static_cast<double>(writes[4 + i] - writes[4]) / 1e6 - static_cast<double>(i) * delay;
            errors.push_back(std::fabs(error));
            drift = error;
        }
        std::printf("macro_error_p50_%dms%s: %.3f ms\n", delay, tail.c_str(), bench::Percentile(errors, 0.50));
        std::printf("macro_error_p99_%dms%s: %.3f ms\n", delay, tail.c_str(), bench::Percentile(errors, 0.99));
        std::printf("macro_drift_%dms%s: %.3f ms\n", delay, tail.c_str(), drift);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main()
{
    return bench::RunAsRootAndUser([](const std::string& user) {
        int result = Measure("_idle" + user);
        {
            const bench::BusyCores load;
            result = result ? result : Measure("_loaded" + user);
        }
        return result;
    });
}
