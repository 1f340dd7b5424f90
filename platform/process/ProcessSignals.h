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
// Handles SIGTSTP, SIGTTIN and SIGTTOU: suspend hooks, stop, resume hooks once continued.
void InstallStopHandlers();

} // namespace platform
