/*
 * Keeps one message queue and one timer table shared by every window, both protected by the
 * LoopState mutex. NextMessage is the core step, and it never blocks. It pumps platform events,
 * then takes queued messages (answering cross-thread sends inline), then the earliest due timer,
 * then a pending paint. GetMessageW waits on the backend between steps until the next timer is
 * due. SendMessageW calls the window procedure directly on the window thread; from other threads
 * it queues the message and blocks until the window thread answers.
 */
#include "lumo/MessageLoop.h"

#include "LoopInternals.h"
#include "WindowRegistry.h"
#include "lumo/MWindow.h"
#include "lumo/Messages.h"
#include "lumo/PlatformWindow.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace Lumo {
namespace {

// A message sent from another thread waits here for the window thread's answer.
struct SentMessage {
    // Fulfilled once, either by NextMessage with the window's answer or by DropMessagesFor with 0.
    std::promise<LRESULT> result;
};

struct QueuedMessage {
    Message msg;
    std::shared_ptr<SentMessage> sent;
};

struct TimerEntry {
    UINT intervalMs = 0;
    std::chrono::steady_clock::time_point due;
    TIMERPROC proc = nullptr;
};

struct LoopState {
    std::mutex lock;
    std::deque<QueuedMessage> queue;
    // Keyed by handle value and timer id, so setting the same pair again replaces the entry.
    std::map<std::pair<std::uint32_t, UINT>, TimerEntry> timers;
    MessageClock clock;
};

LoopState& State()
{
    static LoopState state;
    return state;
}

void Enqueue(QueuedMessage item, bool front = false)
{
    {
        std::lock_guard lock(State().lock);
        if (front)
            State().queue.push_front(std::move(item));
        else
            State().queue.push_back(std::move(item));
    }
    // Wake lets a thread blocked in WaitEvents see the new message.
    GetPlatformBackend().Wake();
}

bool PopQueued(QueuedMessage& out)
{
    std::lock_guard lock(State().lock);
    if (State().queue.empty())
        return false;
    out = std::move(State().queue.front());
    State().queue.pop_front();
    return true;
}

// A WM_TIMER for the earliest timer that is due, rescheduled from now.
bool TakeDueTimer(Message& msg)
{
    const auto now = MessageClockNow();
    std::lock_guard lock(State().lock);
    auto& timers = State().timers;
    auto best = timers.end();
    for (auto it = timers.begin(); it != timers.end();) {
        // Timers of windows no longer in the registry are removed during the scan.
        if (!WindowRegistry::Find(HWND{it->first.first})) {
            it = timers.erase(it);
            continue;
        }
        // The strict comparison keeps the first timer in key order on a tie, and one timer is
        // delivered per call.
        if (it->second.due <= now && (best == timers.end() || it->second.due < best->second.due))
            best = it;
        ++it;
    }
    if (best == timers.end())
        return false;
    // The timer is rescheduled from now rather than from its old due time, so a late loop fires it
    // once instead of catching up: a 100 ms timer checked 250 ms late fires once and is next due
    // 100 ms later.
    best->second.due = now + std::chrono::milliseconds(best->second.intervalMs);
    msg = Message{HWND{best->first.first}, WM_TIMER, best->first.second,
                  LPARAM(reinterpret_cast<std::uintptr_t>(best->second.proc))};
    return true;
}

int MsUntilNextTimer()
{
    const auto now = MessageClockNow();
    std::lock_guard lock(State().lock);
    // Stays -1 when no timer exists.
    long long best = -1;
    for (auto& [key, t] : State().timers) {
        long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
        if (ms < 0)
            ms = 0;
        if (best < 0 || ms < best)
            best = ms;
    }
    // A hand-driven clock does not move while we sleep: poll instead of waiting for it.
    if (State().clock && best > 10)
        best = 10;
    return int(best);
}

bool TakePendingPaint(Message& msg)
{
    bool found = false;
    WindowRegistry::ForEach([&](HWND h, MWindow* w) {
        if (!w->GetUpdateRect().IsRectEmpty()) {
            msg = Message{h, WM_PAINT, 0, 0};
            found = true;
        }
        // Returning true stops the walk at the first window with an invalid region.
        return found;
    });
    return found;
}

TIMERPROC RegisteredTimerProc(HWND hwnd, UINT id)
{
    std::lock_guard lock(State().lock);
    auto it = State().timers.find({hwnd.value, id});
    return it == State().timers.end() ? nullptr : it->second.proc;
}

std::thread::id& WindowThread()
{
    static std::thread::id id;
    return id;
}

// One step of the loop: the next message if there is one; never waits.
bool NextMessage(Message& msg)
{
    for (;;) {
        GetPlatformBackend().PumpEvents();
        QueuedMessage item;
        if (PopQueued(item)) {
            if (item.sent) {
                // A sent message is processed here and never returned to the caller; the sender
                // unblocks when set_value runs.
                item.sent->result.set_value(MWindow::WndProc(item.msg.hwnd, item.msg.message, item.msg.wParam,
                                                             item.msg.lParam));
                continue;
            }
            msg = item.msg;
            return true;
        }
        if (TakeDueTimer(msg))
            return true;
        // Paint comes last, so it is produced only when the queue is empty and no timer is due.
        return TakePendingPaint(msg);
    }
}

} // namespace

void NoteWindowThread()
{
    // The first thread to create a window becomes the window thread and stays the window thread.
    if (WindowThread() == std::thread::id())
        WindowThread() = std::this_thread::get_id();
}

bool PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null handle is accepted for thread-wide messages, and an unknown handle is refused.
    if (hwnd && !WindowRegistry::Find(hwnd))
        return false;
    Enqueue(QueuedMessage{Message{hwnd, message, wParam, lParam}, nullptr});
    return true;
}

void PostQuitMessage(int exitCode) { Enqueue(QueuedMessage{Message{HWND{}, WM_QUIT, WPARAM(exitCode), 0}, nullptr}); }

bool GetMessageW(Message& msg)
{
    while (!NextMessage(msg))
        GetPlatformBackend().WaitEvents(MsUntilNextTimer());
    // Returns false only for WM_QUIT, which is left in msg.
    return msg.message != WM_QUIT;
}

bool PeekMessageW(Message& msg) { return NextMessage(msg); }

LRESULT DispatchMessageW(const Message& msg)
{
    // Messages with no window, such as WM_QUIT, are not dispatched.
    if (!msg.hwnd)
        return 0;
    if (msg.message == WM_TIMER && msg.lParam) {
        // Only a procedure registered with this very timer is called: anyone can post a
        // WM_TIMER, and its lParam is just a number.
        if (TIMERPROC proc = RegisteredTimerProc(msg.hwnd, UINT(msg.wParam));
            proc && LPARAM(reinterpret_cast<std::uintptr_t>(proc)) == msg.lParam && IsWindow(msg.hwnd))
            proc(msg.hwnd, WM_TIMER, UINT(msg.wParam), 0);
        return 0;
    }
    return MWindow::WndProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!WindowRegistry::Find(hwnd))
        return 0;
    // When no window thread has been noted yet, or when called on that thread, the procedure runs
    // at once without queueing.
    if (WindowThread() == std::thread::id() || WindowThread() == std::this_thread::get_id())
        return MWindow::WndProc(hwnd, message, wParam, lParam);
    auto sent = std::make_shared<SentMessage>();
    auto answer = sent->result.get_future();
    Enqueue(QueuedMessage{Message{hwnd, message, wParam, lParam}, sent});
    // Blocks until the window thread answers; DropMessagesFor answers 0 if the window is destroyed
    // first.
    return answer.get();
}

bool IsWindow(HWND hwnd) { return hwnd && WindowRegistry::Find(hwnd) != nullptr; }

int PumpMessages()
{
    int count = 0;
    Message msg;
    // Bounded, so a handler that keeps re-posting cannot hang the caller.
    for (int i = 0; i < 100000 && NextMessage(msg); ++i) {
        if (msg.message == WM_QUIT) {
            // The quit message goes back to the front of the queue, so the caller's own
            // GetMessageW still sees it.
            Enqueue(QueuedMessage{msg, nullptr}, true);
            break;
        }
        DispatchMessageW(msg);
        ++count;
    }
    return count;
}

void SetMessageClock(MessageClock clock)
{
    std::lock_guard lock(State().lock);
    State().clock = std::move(clock);
}

std::chrono::steady_clock::time_point MessageClockNow()
{
    MessageClock clock;
    {
        std::lock_guard lock(State().lock);
        clock = State().clock;
    }
    return clock ? clock() : std::chrono::steady_clock::now();
}

bool SetWindowTimer(HWND hwnd, UINT id, UINT ms)
{
    return SetWindowTimerProc(hwnd, id, ms, nullptr);
}

bool SetWindowTimerProc(HWND hwnd, UINT id, UINT ms, TIMERPROC proc)
{
    if (!IsWindow(hwnd))
        return false;
    const auto now = MessageClockNow();
    {
        std::lock_guard lock(State().lock);
        // Periods below 10 ms are raised to 10, and the first tick comes one period after the
        // call.
        ms = std::max(ms, 10u); // the shortest period a window timer runs at
        State().timers[{hwnd.value, id}] = TimerEntry{ms, now + std::chrono::milliseconds(ms), proc};
    }
    GetPlatformBackend().Wake();
    return true;
}

bool KillWindowTimer(HWND hwnd, UINT id)
{
    std::lock_guard lock(State().lock);
    return State().timers.erase({hwnd.value, id}) > 0;
}

void KillWindowTimers(HWND hwnd)
{
    std::lock_guard lock(State().lock);
    // Every timer of the handle is removed, whatever its id.
    std::erase_if(State().timers, [&](const auto& item) { return item.first.first == hwnd.value; });
}

// A timer that is set always has an interval of at least 10, so 0 means unset.
bool IsWindowTimerSet(HWND hwnd, UINT id) { return GetWindowTimerInterval(hwnd, id) != 0; }

UINT GetWindowTimerInterval(HWND hwnd, UINT id)
{
    std::lock_guard lock(State().lock);
    auto it = State().timers.find({hwnd.value, id});
    return it == State().timers.end() ? 0 : it->second.intervalMs;
}

void DropMessagesFor(HWND hwnd)
{
    std::lock_guard lock(State().lock);
    std::erase_if(State().queue, [&](const QueuedMessage& q) {
        if (q.msg.hwnd != hwnd)
            return false;
        // A waiting sender gets 0, so it is not left blocked on a dropped message.
        if (q.sent)
            q.sent->result.set_value(0);
        return true;
    });
}

} // namespace Lumo
