#include "lighting/MusicLevelPath.h"

#include "platform/audio/PulseLoopback.h"

#include <cstdlib>

namespace keystead::lighting {

MusicLevelPath::MusicLevelPath(Gate gate, Deliver deliver)
    : capture_(std::make_unique<platform::AudioLevelCapture>()), gate_(std::move(gate)), deliver_(std::move(deliver))
{
}

MusicLevelPath::~MusicLevelPath()
{
    Stop();
}

bool MusicLevelPath::Start()
{
    return capture_->Start([this](std::span<const std::int16_t> samples) { OnPacket(samples); });
}

void MusicLevelPath::Stop()
{
    capture_->Stop();
}

void MusicLevelPath::SetInterval(int ms)
{
    if (ms != 0)
        capture_->SetInterval(ms);
}

void MusicLevelPath::OnPacket(std::span<const std::int16_t> samples)
{
    if (!gate_ || !gate_() || !deliver_)
        return;
    deliver_({pattern_, colour_, PacketAmplitude(samples), sensitivity_ / 50.0});
}

int PacketAmplitude(std::span<const std::int16_t> samples)
{
    if (samples.empty())
        return 0;
    const std::size_t at = samples.size() >= 10 ? samples.size() - 10 : 0;
    return std::abs(int(samples[at])) >> 8;
}

} // namespace keystead::lighting
