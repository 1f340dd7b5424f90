#include "platform/audio/PulseLoopback.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace platform {

void PulseLoopback::Drain(const AudioPacketSink& sink)
{
    std::vector<float> values;
    capture_.Drain([&](std::span<const std::uint8_t> bytes) {
        values.resize(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        sink(values, std::uint32_t(values.size() / capture_.Channels()));
    });
}

AudioLevelCapture::AudioLevelCapture() : capture_(PulseCapture::Format::Int16, "Keystead music level") {}

AudioLevelCapture::~AudioLevelCapture()
{
    Stop();
}

bool AudioLevelCapture::Start(DataCallback data)
{
    std::lock_guard lock(mutex_);
    if (running_)
        return true;
    if (!capture_.Start())
        return false;
    data_ = std::move(data);
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void AudioLevelCapture::Stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
        running_ = false;
        wake_.notify_all();
    }
    thread_.join();
    capture_.Stop();
}

void AudioLevelCapture::SetInterval(int ms)
{
    if (ms > 0)
        intervalMs_ = ms;
}

void AudioLevelCapture::Run()
{
    std::vector<std::int16_t> samples;
    auto deadline = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (running_) {
        lock.unlock();
        bool any = false;
        capture_.Drain([&](std::span<const std::uint8_t> bytes) {
            samples.resize(bytes.size() / sizeof(std::int16_t));
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
            data_(samples);
            any = true;
        });
        if (!any)
            data_({});
        lock.lock();
        deadline += std::chrono::milliseconds(intervalMs_.load());
        const auto now = std::chrono::steady_clock::now();
        if (deadline < now)
            deadline = now;
        wake_.wait_until(lock, deadline, [this] { return !running_; });
    }
}

} // namespace platform
