// Holds a remapped key down through the simulated devices, then crashes on purpose, so a test
// can check what the devices received last; in stop mode, says when its stop hooks run; in
// stopload mode, presses and releases the remapped key without pause until it is killed, so
// terminal stops arrive while key events are in flight.
//   softkeys_signal_child segv|abort|stop|stopload LOGFILE
#include "platform/process/ProcessSignals.h"
#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "softkeys/HeadlessHost.h"
#include "softkeys/SoftKeyExecution.h"
#include "store/DataStore.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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

void Say(const char* text) noexcept
{
    size_t n = 0;
    while (text[n] != '\0')
        ++n;
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, text, n);
}

void SaySuspend(void*) noexcept
{
    Say("suspend\n");
}

void SayResume(void*) noexcept
{
    Say("resume\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    if (mode == "stop") {
        platform::InstallStopHandlers();
        platform::AddStopHooks(&SaySuspend, &SayResume, argv);
        Say("ready\n");
        for (;;)
            pause();
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    DataStore store;
    if (!store.OpenDatabaseFile(L":memory:"))
        return 3;
    KeyMacroData key;
    key.profile = 1;
    key.key_code = 0x3A;
    key.macro_type = 2;
    key.macro_value = 4;
    store.SaveKeyAssignment(key);

    VHidev vhid(std::make_unique<platform::SimulatedVirtualHidDevice>(argv[2]));
    auto filter = std::make_unique<platform::SimulatedFilterDevice>(argv[2]);
    platform::SimulatedFilterDevice* keys = filter.get();
    FilterMonitor monitor(std::move(filter));
    HeadlessSessionState session;
    HeadlessSoftKeyHost host;
    HeadlessClipboard clipboard;
    HeadlessShell shell;
    SoftKeyExecution exec(vhid, monitor, store, session, host, clipboard, shell);

    platform::InstallFatalSignalHandlers();

    if (!vhid.ReopenVirtualDevice())
        return 4;
    monitor.AddProxy(&exec, &SoftKeyExecution::OnFilterKeyEvent);
    monitor.OpenFilter();
    exec.RefreshKeyTable();
    keys->PressPhysicalKey(0x3A, true);
    if (!keys->WaitUntilHandled())
        return 5;
    if (mode == "stopload") {
        platform::InstallStopHandlers();
        std::thread([keys] {
            for (bool down = false;; down = !down) {
                keys->PressPhysicalKey(0x3A, !down);
                keys->WaitUntilHandled();  // false after a long stop; the load goes on
            }
        }).detach();
    }
    if (write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 6;
    if (mode == "stopload")
        for (;;)
            pause();

    if (mode == "segv")
        raise(SIGSEGV);
    std::abort();
}
