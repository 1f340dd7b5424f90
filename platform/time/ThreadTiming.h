#pragma once

// For the threads whose timing users notice (remapped keys, macro playback): while an object of
// this class lives, the calling thread runs with a low real-time priority, so busy compilers or
// games do not delay its wake-ups by milliseconds, and with the finest timer slack. The priority
// comes from the system where it allows it (root, CAP_SYS_NICE or an RLIMIT_RTPRIO), else from
// RealtimeKit for an ordinary desktop user; where neither gives it, the thread takes the best
// nice level it may have. The destructor restores what was there.
namespace platform {

class PreciseTiming {
public:
    PreciseTiming();
    ~PreciseTiming();
    PreciseTiming(const PreciseTiming&) = delete;
    PreciseTiming& operator=(const PreciseTiming&) = delete;

    // What the thread got: real-time priority, or else a raised nice level.
    bool Realtime() const { return m_raised; }
    bool NiceRaised() const { return m_niceRaised; }

private:
    void RaiseNice();

    int m_oldPolicy = 0;
    int m_oldPriority = 0;
    int m_oldNice = 0;
    int m_oldSlack = -1;
    bool m_raised = false;
    bool m_niceRaised = false;
};

} // namespace platform
