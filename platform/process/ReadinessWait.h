#pragma once
#include <atomic>
#include <span>
#include <vector>

namespace platform {

// A thread's wait until one of several descriptors can be read (a signal descriptor, a message
// queue's wake-up), which another thread can end at any time.
class ReadinessWait {
public:
    ReadinessWait();
    ~ReadinessWait();
    ReadinessWait(const ReadinessWait&) = delete;
    ReadinessWait& operator=(const ReadinessWait&) = delete;

    // Blocks until one of `fds` can be read: true, with `ready[i]` set for each that can (or
    // has failed). False once Stop was called, or when waiting is impossible.
    bool Wait(std::span<const int> fds, std::vector<bool>& ready);
    // Ends the running and every later Wait; from any thread.
    void Stop();

private:
    std::atomic<int> m_stopFd;
};

} // namespace platform
