/*
 * Adapts PulseCapture twice: PulseLoopback's Drain turns queued bytes into float frames, and
 * AudioLevelCapture pairs an Int16 capture with a PacedThread that calls Poll to deliver packets,
 * or an empty span, at each interval.
 */
#include "platform/audio/PulseLoopback.h"

#include <cstring>
#include <vector>

namespace platform {

void PulseLoopback::Drain(const AudioPacketSink& sink)
{
    m_capture.Drain([&](std::span<const std::uint8_t> bytes) {
        // Packets are copied into a float vector so the values are aligned; for example, 3840
        // bytes become 960 floats, or 480 stereo frames.
        m_values.resize(bytes.size() / sizeof(float));
        std::memcpy(m_values.data(), bytes.data(), m_values.size() * sizeof(float));
        sink(m_values, std::uint32_t(m_values.size() / m_capture.Channels()));
    });
}

AudioLevelCapture::AudioLevelCapture() : m_capture(PulseCapture::Format::Int16, "Keystead music level") {}

AudioLevelCapture::~AudioLevelCapture()
{
    Stop();
}

bool AudioLevelCapture::Start(DataCallback data)
{
    if (m_running)
        return true;
    if (!m_capture.Start())
        return false;
    m_data = std::move(data);
    m_running = true;
    m_thread.Start([this] { Poll(); },
        [this] { return m_capture.Paused() ? std::int64_t(0) : std::int64_t(m_intervalMs) * 1000; });
    return true;
}

void AudioLevelCapture::SetPaused(bool paused)
{
    m_capture.SetPaused(paused);
    if (!paused)
        m_thread.Wake();
}

void AudioLevelCapture::Stop()
{
    if (!m_running)
        return;
    // The thread stops before the capture, so Poll never drains a capture that has been torn down.
    m_thread.Stop();
    m_capture.Stop();
    m_running = false;
}

void AudioLevelCapture::SetInterval(int ms)
{
    if (ms > 0)
        m_intervalMs = ms;
}

void AudioLevelCapture::Poll()
{
    if (m_capture.Paused())
        return;
    bool any = false;
    m_capture.Drain([&](std::span<const std::uint8_t> bytes) {
        m_samples.resize(bytes.size() / sizeof(std::int16_t));
        std::memcpy(m_samples.data(), bytes.data(), m_samples.size() * sizeof(std::int16_t));
        m_data(m_samples);
        any = true;
    });
    // An empty span reports an interval in which no audio arrived.
    if (!any)
        m_data({});
}

} // namespace platform
