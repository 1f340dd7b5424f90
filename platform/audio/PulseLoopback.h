#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/audio/AudioLoopback.h"
#include "platform/audio/PulseCapture.h"
#include "platform/time/PacedThread.h"

namespace platform {

// The music analyser's capture: 32-bit float stereo from the default sink's monitor.
class PulseLoopback : public AudioLoopback {
public:
    PulseLoopback() : m_capture(PulseCapture::Format::Float32, "Keystead music lighting") {}
    bool Start() override { return m_capture.Start(); }
    void Stop() override { m_capture.Stop(); }
    void Drain(const AudioPacketSink& sink) override;
    void SetPaused(bool paused) override { m_capture.SetPaused(paused); }
    PulseCapture& Capture() { return m_capture; }

private:
    PulseCapture m_capture;
    std::vector<float> m_values; // the packet being handed over, aligned for floats
};

// The loudness path: a capture of its own (16-bit PCM) and a thread that, every interval,
// hands each queued packet to the callback, or an empty one when none came.
class AudioLevelCapture {
public:
    // Samples (interleaved 16-bit), and their count; count 0 when no packet came.
    using DataCallback = std::function<void(std::span<const std::int16_t> samples)>;

    AudioLevelCapture();
    ~AudioLevelCapture();
    AudioLevelCapture(const AudioLevelCapture&) = delete;
    AudioLevelCapture& operator=(const AudioLevelCapture&) = delete;

    // Starts capture and the polling thread; false (and no thread) when there is no server.
    bool Start(DataCallback data);
    void Stop();
    // Paused, the capture is corked and the polling thread sleeps until resumed; nothing reaches
    // the callback meanwhile. Kept across Stop and Start.
    void SetPaused(bool paused);
    // 33, 66 or 99 ms; other values below 1 are ignored.
    void SetInterval(int ms);
    int Interval() const { return m_intervalMs; }

private:
    void Poll();

    PulseCapture m_capture;
    DataCallback m_data;
    std::atomic<int> m_intervalMs{33};
    std::vector<std::int16_t> m_samples;
    bool m_running = false;
    PacedThread m_thread;
};

} // namespace platform
