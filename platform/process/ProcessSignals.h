#pragma once

// Making sure the program leaves nothing behind however it ends.
namespace platform {

// An action for a fatal signal (a crash): it runs inside the signal handler, so it may only make
// async-signal-safe system calls.
using EmergencyAction = void (*)(void* context) noexcept;

// Registers an action (at most 16); false when there is no room. Actions run in registration order.
bool AddEmergencyAction(EmergencyAction action, void* context);
void RemoveEmergencyAction(EmergencyAction action, void* context);
// Runs the registered actions now (a panic of the user's, from any thread).
void RunEmergencyActions() noexcept;
// Runs the registered actions when SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT or SIGTRAP arrives,
// then lets the signal end the process as it would have.
void InstallFatalSignalHandlers();

// A pair of actions for a stop of the process by the terminal (Ctrl+Z, SIGTTIN, SIGTTOU):
// suspend runs in the signal handler before the process stops, resume after SIGCONT, both
// async-signal-safe only. At most 8 pairs.
bool AddStopHooks(EmergencyAction suspend, EmergencyAction resume, void* context);
void RemoveStopHooks(void* context);
// Handles SIGTSTP, SIGTTIN and SIGTTOU: waits for the device writes in progress on other
// threads to end and refuses new ones, runs the suspend hooks, stops, runs the resume hooks once
// continued and allows writes again. So nothing another thread writes lands after the suspend
// hooks' releases.
void InstallStopHandlers();

// Brackets one write to a device that could press a key. Take it after the device's own lock
// (a stop handler that interrupted the lock's holder would otherwise wait for nothing) and write
// only when Allowed(): false while the process is being stopped.
class StopGuardedWrite {
public:
    StopGuardedWrite() noexcept;
    ~StopGuardedWrite();
    StopGuardedWrite(const StopGuardedWrite&) = delete;
    StopGuardedWrite& operator=(const StopGuardedWrite&) = delete;
    bool Allowed() const { return m_allowed; }

private:
    bool m_allowed;
};

} // namespace platform
