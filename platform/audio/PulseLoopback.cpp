#include "platform/audio/PulseLoopback.h"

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
    if (running_)
        return true;
    if (!capture_.Start())
        return false;
    data_ = std::move(data);
    running_ = true;
    thread_.Start([this] { Poll(); }, [this] { return std::int64_t(intervalMs_) * 1000; });
    return true;
}

void AudioLevelCapture::Stop()
{
    if (!running_)
        return;
    thread_.Stop();
    capture_.Stop();
    running_ = false;
}

void AudioLevelCapture::SetInterval(int ms)
{
    if (ms > 0)
        intervalMs_ = ms;
}

void AudioLevelCapture::Poll()
{
    bool any = false;
    capture_.Drain([&](std::span<const std::uint8_t> bytes) {
        samples_.resize(bytes.size() / sizeof(std::int16_t));
        std::memcpy(samples_.data(), bytes.data(), samples_.size() * sizeof(std::int16_t));
        data_(samples_);
        any = true;
    });
    if (!any)
        data_({});
}

} // namespace platform
