/*
 * Maps each {window, control, key} to a window timer id and turns WM_TIMER ids back into control
 * ticks. Set takes ids from NextId, and a restart after Kill reuses the entry's old id. Killed
 * entries therefore stay in m_entries until KillAll or Clear removes them. Dispatch collects the
 * due controls under the lock and ticks them after releasing it.
 */
#include "ControlTimers.h"

#include "lumo/MControl.h"
#include "lumo/MessageLoop.h"
#include "lumo/PaintManager.h"

#include <algorithm>

namespace Lumo {

// With m_counter starting at 4096, the first id is 4097 % 240 = 17. After 239 the count reaches 0,
// which is skipped, so it wraps to 1.
UINT ControlTimers::NextId()
{
    // Ids run 1..239; the overlay's and 0 are skipped so control timers never steal them.
    for (;;) {
        m_counter = (m_counter + 1) % 240;
        if (m_counter != 0 && m_counter != TIMER_OVERLAY_HOLD && m_counter != TIMER_OVERLAY_FADE &&
            m_counter != TIMER_PROGRESS)
            return m_counter;
    }
}

int ControlTimers::Set(HWND hwnd, MControl* control, UINT key, UINT ms)
{
    if (!hwnd || !control)
        return 0;
    std::lock_guard lock(m_lock);
    // A killed entry for the same key is revived with its old timer id rather than taking a new
    // one.
    for (auto& e : m_entries) {
        if (e.control == control && e.hwnd == hwnd && e.key == key) {
            if (!e.killed)
                return 0;
            e.killed = false;
            return SetWindowTimer(hwnd, e.timerId, ms) ? 1 : 0;
        }
    }
    // The entry is stored only when the window timer started, so a failed start leaves no record.
    Entry e{hwnd, key, NextId(), false, control};
    if (!SetWindowTimer(hwnd, e.timerId, ms))
        return 0;
    m_entries.push_back(e);
    return 1;
}

int ControlTimers::Kill(HWND hwnd, MControl* control, UINT key)
{
    std::lock_guard lock(m_lock);
    for (auto& e : m_entries) {
        // Only a running entry matches. It is kept and marked killed so that a later Set can reuse
        // its id.
        if (e.control == control && e.hwnd == hwnd && e.key == key && !e.killed) {
            KillWindowTimer(hwnd, e.timerId);
            e.killed = true;
            return 1;
        }
    }
    return 0;
}

int ControlTimers::KillAll(HWND hwnd, MControl* control)
{
    std::lock_guard lock(m_lock);
    int n = 0;
    // Every entry of this control is removed and counted, killed ones included. Only running ones
    // need KillWindowTimer.
    std::erase_if(m_entries, [&](const Entry& e) {
        if (e.control != control)
            return false;
        if (!e.killed)
            KillWindowTimer(hwnd, e.timerId);
        ++n;
        return true;
    });
    return n;
}

void ControlTimers::Clear(HWND hwnd)
{
    std::lock_guard lock(m_lock);
    for (const auto& e : m_entries) {
        if (!e.killed)
            KillWindowTimer(hwnd, e.timerId);
    }
    m_entries.clear();
}

bool ControlTimers::Dispatch(UINT timerId, const LifeWatch& owner)
{
    // Taken first and called without the lock: a control's tick may set or kill timers,
    // remove controls (its own among them) or close the window.
    std::vector<std::pair<MControl*, LifeWatch>> due;
    {
        std::lock_guard lock(m_lock);
        for (const auto& e : m_entries) {
            if (e.timerId == timerId && !e.killed)
                due.emplace_back(e.control, e.control->Watch());
        }
    }
    // The watch taken under the lock skips a control destroyed by an earlier tick, and IsRunning
    // skips one whose timer an earlier tick killed.
    for (auto& [control, alive] : due) {
        if (!owner)
            break;
        if (alive && IsRunning(control, timerId))
            control->OnTimer();
    }
    // True when any entry had the id, even if none of them ticked.
    return !due.empty();
}

bool ControlTimers::IsRunning(const MControl* control, UINT timerId) const
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.control == control && e.timerId == timerId && !e.killed;
    });
}

UINT ControlTimers::TimerIdOf(const MControl* control, UINT key) const
{
    std::lock_guard lock(m_lock);
    // A killed entry still yields its id. 0 means there is no entry, since NextId never hands out
    // 0.
    for (const auto& e : m_entries) {
        if (e.control == control && e.key == key)
            return e.timerId;
    }
    return 0;
}

} // namespace Lumo
