#pragma once
#include "lumo/Types.h"

namespace Lumo {

// The thread behind every MTimer: periodic entries, each calling MTimer::TimerCallProc(id).
namespace TickService {
// 0 when the thread cannot be started.
UINT Start(UINT intervalMs);
// Stops a timer; when its callback is running on another thread, waits until it returns.
void Stop(UINT id);
// A paused timer keeps its id but does not tick; resumed, its next tick is one interval away.
// Both are safe from any thread, the timer's own callback included.
void Pause(UINT id);
void Resume(UINT id);
} // namespace TickService

} // namespace Lumo
