#pragma once
#include <sys/types.h>

// RealtimeKit, the system bus service through which desktop audio (PipeWire, PulseAudio) gets a
// real-time priority for an ordinary user: it raises a thread of the calling process when the
// user's session may have it and the process has limited its real-time CPU time
// (RLIMIT_RTTIME, which these calls set to what the service asks). Every call answers false
// when there is no system bus, no service or no grant; a missing bus or service is remembered,
// so later calls cost nothing.
namespace platform {

// Real-time priority `priority` (lowered to the service's maximum) for thread `tid` of this
// process.
bool RealtimeKitMakeRealtime(pid_t tid, int priority);
// The lowest nice level the service allows (not below `nice`) for thread `tid`.
bool RealtimeKitMakeHighPriority(pid_t tid, int nice);

} // namespace platform
