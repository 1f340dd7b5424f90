#include "platform/process/ProcessSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace platform {
namespace {

struct Slot {
    std::atomic<EmergencyAction> action{nullptr};
    std::atomic<void*> context{nullptr};
};
std::array<Slot, 16> g_slots;
std::mutex g_slotMutex;

struct StopSlot {
    std::atomic<EmergencyAction> suspend{nullptr};
    std::atomic<EmergencyAction> resume{nullptr};
    std::atomic<void*> context{nullptr};
};
std::array<StopSlot, 8> g_stopSlots;

// The stop gate: writes in progress, and whether a stop is under way. Sequentially consistent,
// so either a writer sees the stop and does not write, or the stop handler sees the writer and
// waits for it.
std::atomic<int> g_writesInProgress{0};
std::atomic<bool> g_stopping{false};
// The writes of this thread in progress: the stop handler may have interrupted one of them.
thread_local int t_ownWrites __attribute__((tls_model("initial-exec"))) = 0;

// A writer is between its check and its write() for microseconds; a bound keeps a writer that is
// itself blocked (a full device queue) from holding the stop off for ever.
constexpr long kQuietWaitStepNs = 20'000;
constexpr int kQuietWaitSteps = 5'000;  // 100 ms

void WaitForQuietWriters() noexcept
{
    const int own = t_ownWrites;
    const timespec step{0, kQuietWaitStepNs};
    for (int i = 0; i < kQuietWaitSteps && g_writesInProgress.load() > own; ++i)
        nanosleep(&step, nullptr);
}

void OnStopSignal(int)
{
    const int savedErrno = errno;
    const bool outer = !g_stopping.exchange(true);
    WaitForQuietWriters();
    for (auto& slot : g_stopSlots)
        if (const EmergencyAction suspend = slot.suspend.load())
            suspend(slot.context.load());
    // SIGSTOP cannot be caught: the process stops here and goes on after SIGCONT.
    raise(SIGSTOP);
    for (auto& slot : g_stopSlots)
        if (const EmergencyAction resume = slot.resume.load())
            resume(slot.context.load());
    if (outer)
        g_stopping.store(false);
    errno = savedErrno;
}

void OnFatalSignal(int sig)
{
    RunEmergencyActions();
    // SA_RESETHAND restored the default action: raising again ends the process as the signal would.
    raise(sig);
}

} // namespace

StopGuardedWrite::StopGuardedWrite() noexcept
{
    // Own count first: a handler arriving in between then never waits for this thread.
    ++t_ownWrites;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_writesInProgress.fetch_add(1);
    m_allowed = !g_stopping.load();
}

StopGuardedWrite::~StopGuardedWrite()
{
    g_writesInProgress.fetch_sub(1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    --t_ownWrites;
}

bool AddEmergencyAction(EmergencyAction action, void* context)
{
    std::lock_guard lock(g_slotMutex);
    for (auto& slot : g_slots) {
        if (slot.action.load() == nullptr) {
            slot.context = context;
            slot.action = action;
            return true;
        }
    }
    return false;
}

void RemoveEmergencyAction(EmergencyAction action, void* context)
{
    std::lock_guard lock(g_slotMutex);
    for (auto& slot : g_slots) {
        if (slot.action.load() == action && slot.context.load() == context) {
            slot.action = nullptr;
            slot.context = nullptr;
        }
    }
}

void RunEmergencyActions() noexcept
{
    for (auto& slot : g_slots)
        if (const EmergencyAction action = slot.action.load())
            action(slot.context.load());
}

bool AddStopHooks(EmergencyAction suspend, EmergencyAction resume, void* context)
{
    std::lock_guard lock(g_slotMutex);
    for (auto& slot : g_stopSlots) {
        if (slot.context.load() == nullptr) {
            slot.context = context;
            slot.resume = resume;
            slot.suspend = suspend;
            return true;
        }
    }
    return false;
}

void RemoveStopHooks(void* context)
{
    std::lock_guard lock(g_slotMutex);
    for (auto& slot : g_stopSlots) {
        if (slot.context.load() == context) {
            slot.suspend = nullptr;
            slot.resume = nullptr;
            slot.context = nullptr;
        }
    }
}

void InstallStopHandlers()
{
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&sa.sa_mask, sig);  // one stop at a time on this thread
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU})
        sigaction(sig, &sa, nullptr);
}

void InstallFatalSignalHandlers()
{
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP})
        sigaction(sig, &sa, nullptr);
}


} // namespace platform
