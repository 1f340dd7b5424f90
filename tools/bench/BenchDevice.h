#pragma once
// The virtual device of the soft-key benchmarks: the real uinput writer (report decoding and one
// write(2) per report) on a pipe that a thread drains, noting when each write has returned.
#include "platform/input/UinputVirtualDevice.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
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

    PipeDevice(Observer observer, void* context) : observer_(observer), context_(context)
    {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) == 0) {
            readEnd_ = fds[0];
            writer_ = std::make_unique<platform::UinputVirtualDevice>(fds[1]);
            drain_ = std::thread([this] {
                char buf[4096];
                while (read(readEnd_, buf, sizeof(buf)) > 0) {
                }
            });
        }
    }
    ~PipeDevice() override
    {
        writer_.reset();  // closes the write end: the drain sees the end
        if (drain_.joinable())
            drain_.join();
        close(readEnd_);
    }
    PipeDevice(const PipeDevice&) = delete;
    PipeDevice& operator=(const PipeDevice&) = delete;

    bool Find() override { return writer_ && writer_->Find(); }
    void Close() override {}
    bool IsOpen() const override { return writer_ && writer_->IsOpen(); }
    bool Write(const platform::InjectionReport& report) override
    {
        const bool ok = writer_->Write(report);
        observer_(context_, Nanos(CLOCK_MONOTONIC), Nanos(CLOCK_THREAD_CPUTIME_ID));
        return ok;
    }

private:
    Observer observer_;
    void* context_;
    int readEnd_ = -1;
    std::unique_ptr<platform::UinputVirtualDevice> writer_;
    std::thread drain_;
};

inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace bench
