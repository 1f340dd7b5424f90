#pragma once

// For the threads whose timing users notice (remapped keys, macro playback): while an object of
// this class lives, the calling thread runs with a low real-time priority when the system
// allows it (root, CAP_SYS_NICE or an RLIMIT_RTPRIO), so busy compilers or games do not delay
// its wake-ups by milliseconds, and with the finest timer slack. Where that is not allowed the
// thread keeps its normal scheduling. The destructor restores what was there.
namespace platform {

class PreciseTiming {
public:
    PreciseTiming();
    ~PreciseTiming();
    PreciseTiming(const PreciseTiming&) = delete;
    PreciseTiming& operator=(const PreciseTiming&) = delete;

private:
    int m_oldPolicy = 0;
    int m_oldPriority = 0;
    int m_oldSlack = -1;
    bool m_raised = false;
};

} // namespace platform
