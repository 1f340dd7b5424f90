/*
 * Runs every timer on one background thread, started by the first Start and joined when the static
 * Service is destroyed. Run sleeps on the condition variable until the earliest unpaused entry is
 * due, moves that entry's due time on, and calls MTimer::TimerCallProc with the lock released.
 * Each change to the entries notifies the variable, so the thread works out its wait again. Stop
 * waits on the same variable for a callback in progress to end.
 */
#include "TickService.h"

#include "lumo/MTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Lumo::TickService {
namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
    std::chrono::milliseconds interval;
    Clock::time_point due;
    bool paused = false;
};

struct Service {
    std::mutex lock;
    std::condition_variable changed;
    std::map<UINT, Entry> entries;
    UINT nextId = 0;
    // 0 means no callback is running; ids are never 0 because Start skips it.
    UINT running = 0; // id whose callback is in progress
    // Lets Stop recognise a call made from inside a callback on this thread.
    std::thread::id threadId;
    std::thread thread;
    bool stopping = false;

    ~Service()
    {
        {
            std::lock_guard g(lock);
            // Setting the flag under the lock means Run cannot test it and then start waiting
            // without seeing the notify.
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void Run()
    {
        std::unique_lock g(lock);
        while (!stopping) {
            auto next = entries.end();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                // Paused entries are skipped. On equal due times the lowest id wins, because the
                // comparison is strict.
                if (!it->second.paused && (next == entries.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == entries.end()) { // nothing ticks: sleep until that changes
                changed.wait(g);
                continue;
            }
            const auto now = Clock::now();
            if (next->second.due > now) {
                // A copy: Stop() may erase the entry while this waits.
                const Clock::time_point due = next->second.due;
                changed.wait_until(g, due);
                continue;
            }
            const UINT id = next->first;
            // Periodic without drift; a late tick is not repeated to catch up.
            next->second.due += next->second.interval;
            if (next->second.due < now)
                next->second.due = now + next->second.interval;
            running = id;
            // The lock is released so the callback can call Start, Stop, Pause or Resume without
            // deadlocking on it.
            g.unlock();
            MTimer::TimerCallProc(id);
            g.lock();
            running = 0;
            // Wakes any Stop waiting for this callback to end.
            changed.notify_all();
        }
    }
};

Service& S()
{
    static Service service;
    return service;
}

} // namespace

UINT Start(UINT intervalMs)
{
    Service& s = S();
    std::lock_guard g(s.lock);
    if (!s.thread.joinable()) {
        s.thread = std::thread([&s] { s.Run(); });
        s.threadId = s.thread.get_id();
    }
    // Skips 0 when the counter wraps.
    if (++s.nextId == 0)
        ++s.nextId;
    // An interval of 0 becomes 1 ms. The first tick comes one interval after now.
    const auto interval = std::chrono::milliseconds(std::max(1u, intervalMs));
    s.entries[s.nextId] = Entry{interval, Clock::now() + interval};
    s.changed.notify_all();
    return s.nextId;
}

void Stop(UINT id)
{
    Service& s = S();
    std::unique_lock g(s.lock);
    s.entries.erase(id);
    // On the timer thread the call comes from a callback, and waiting there would wait on itself.
    if (std::this_thread::get_id() != s.threadId)
        s.changed.wait(g, [&] { return s.running != id; });
    s.changed.notify_all();
}

void Pause(UINT id)
{
    Service& s = S();
    std::lock_guard g(s.lock);
    if (auto it = s.entries.find(id); it != s.entries.end())
        it->second.paused = true;
    s.changed.notify_all();
}

void Resume(UINT id)
{
    Service& s = S();
    std::lock_guard g(s.lock);
    if (auto it = s.entries.find(id); it != s.entries.end() && it->second.paused) {
        it->second.paused = false;
        // Pause leaves the due time alone, and Resume replaces it.
        it->second.due = Clock::now() + it->second.interval;
    }
    s.changed.notify_all();
}

} // namespace Lumo::TickService
