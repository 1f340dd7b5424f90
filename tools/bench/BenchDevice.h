#pragma once
// The virtual device of the soft-key benchmarks: the real uinput writer (report decoding and one
// write(2) per report) on a pipe that a thread drains, noting when each write has returned.
#include "platform/input/UinputVirtualDevice.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

inline int64_t Nanos(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

class PipeDevice : public platform::VirtualHidDevice {
public:
    // onWritten(wall nanoseconds, writing thread's CPU nanoseconds), after each write returned.
    using Observer = void (*)(void* context, int64_t wall, int64_t cpu);

    PipeDevice(Observer observer, void* context) : m_observer(observer), m_context(context)
    {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) == 0) {
            m_readEnd = fds[0];
            m_writer = std::make_unique<platform::UinputVirtualDevice>(fds[1]);
            m_drain = std::thread([this] {
                char buf[4096];
                while (read(m_readEnd, buf, sizeof(buf)) > 0) {
                }
            });
        }
    }
    ~PipeDevice() override
    {
        m_writer.reset();  // closes the write end: the drain sees the end
        if (m_drain.joinable())
            m_drain.join();
        close(m_readEnd);
    }
    PipeDevice(const PipeDevice&) = delete;
    PipeDevice& operator=(const PipeDevice&) = delete;

    bool Find() override { return m_writer && m_writer->Find(); }
    void Close() override {}
    bool IsOpen() const override { return m_writer && m_writer->IsOpen(); }
    // CPU time of the thread that drains the pipe (the reader of a real uinput device is
    // another process: the benchmarks leave this out of the key path's cost).
    int64_t DrainCpuNanos()
    {
        clockid_t clock{};
        if (!m_drain.joinable() || pthread_getcpuclockid(m_drain.native_handle(), &clock) != 0)
            return 0;
        return Nanos(clock);
    }
    bool Write(const platform::InjectionReport& report) override
    {
        const bool ok = m_writer->Write(report);
        m_observer(m_context, Nanos(CLOCK_MONOTONIC), Nanos(CLOCK_THREAD_CPUTIME_ID));
        return ok;
    }

private:
    Observer m_observer;
    void* m_context;
    int m_readEnd = -1;
    std::unique_ptr<platform::UinputVirtualDevice> m_writer;
    std::thread m_drain;
};

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace bench
