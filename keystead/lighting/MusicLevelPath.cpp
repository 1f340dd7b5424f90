/*
 * Wraps an audio level capture whose callback feeds OnPacket, where each packet, if the gate
 * allows, becomes one LevelReport built from the atomically stored pattern, colour and
 * sensitivity. The destructor stops the capture before the members it calls into are destroyed.
 */
#include "lighting/MusicLevelPath.h"

#include "platform/audio/PulseLoopback.h"

#include <cstdlib>

namespace keystead::lighting {

MusicLevelPath::MusicLevelPath(Gate gate, Deliver deliver)
    : m_capture(std::make_unique<platform::AudioLevelCapture>()), m_gate(std::move(gate)), m_deliver(std::move(deliver))
{
}

MusicLevelPath::~MusicLevelPath()
{
    Stop();
}

bool MusicLevelPath::Start()
{
    return m_capture->Start([this](std::span<const std::int16_t> samples) { OnPacket(samples); });
}

void MusicLevelPath::Stop()
{
    m_capture->Stop();
}

void MusicLevelPath::SetListening(bool listening)
{
    m_capture->SetPaused(!listening);
}

void MusicLevelPath::SetInterval(int ms)
{
    // Zero leaves the capture's current interval in place.
    if (ms != 0)
        m_capture->SetInterval(ms);
}

void MusicLevelPath::OnPacket(std::span<const std::int16_t> samples)
{
    // A missing gate or deliver drops the packet, as does a closed gate.
    if (!m_gate || !m_gate() || !m_deliver)
        return;
    // Factor: sensitivity 50 gives 1.0, 200 gives 4.0.
    m_deliver({m_pattern, m_colour, PacketAmplitude(samples), m_sensitivity / 50.0});
}

int PacketAmplitude(std::span<const std::int16_t> samples)
{
    if (samples.empty())
        return 0;
    // A 4-value packet reads index 0; a 100-value packet reads index 90.
    const std::size_t at = samples.size() >= 10 ? samples.size() - 10 : 0;
    // Magnitudes 0 to 32768 map to 0 to 128, e.g. -1000 gives 1000 >> 8 = 3.
    return std::abs(int(samples[at])) >> 8;
}

} // namespace keystead::lighting
