#include "platform/process/ProcessSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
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

void OnStopSignal(int)
{
    const int savedErrno = errno;
    for (auto& slot : g_stopSlots)
        if (const EmergencyAction suspend = slot.suspend.load())
            suspend(slot.context.load());
    // SIGSTOP cannot be caught: the process stops here and goes on after SIGCONT.
    raise(SIGSTOP);
    for (auto& slot : g_stopSlots)
        if (const EmergencyAction resume = slot.resume.load())
            resume(slot.context.load());
    errno = savedErrno;
}

void OnFatalSignal(int sig)
{
    RunEmergencyActions();
    // SA_RESETHAND restored the default action: raising again ends the process as the signal would.
    raise(sig);
}

} // namespace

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
