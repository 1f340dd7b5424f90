#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// Capture from the monitor of PulseAudio's default sink (PipeWire's pulse server serves it
// too), on libpulse's own thread. It follows the default sink: when the server names another
// one, capture moves to that sink's monitor. Packets are queued (at most about a second) until
// drained.
namespace platform {

class PulseCapture {
public:
    enum class Format { Float32, Int16 };

    explicit PulseCapture(Format format, const char* streamName);
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects to the server and starts capture; false when there is no server.
    bool Start();
    void Stop();
    // Corks (or resumes) the stream, now and for the streams of later sinks; pausing drops the
    // queued packets. Any thread but libpulse's own.
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    // Every queued packet's bytes, oldest first; then the queue is empty. One thread drains.
    void Drain(const std::function<void(std::span<const std::uint8_t>)>& take);
    // The sink whose monitor is captured ("" while none).
    std::string CapturedSink() const;
    int Channels() const { return 2; }

private:
    friend struct PulseCallbacks;
    // Called with the mainloop locked.
    void AskServerInfo();
    void OnDefaultDeviceChanged(const std::string& sink);
    void ReadStream();
    void CloseStream();
    void ApplyPause(); // with the mainloop locked
    void ClearQueue(); // with m_queueMutex held

    Format m_format;
    std::string m_streamName;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::string m_sink;          // under the mainloop lock
    std::atomic<bool> m_paused{false};
    using Packet = std::vector<std::uint8_t>;
    mutable std::mutex m_queueMutex;
    std::vector<Packet> m_queue;
    std::vector<Packet> m_spare;   // drained packets whose buffers the next ones reuse
    std::vector<Packet> m_draining; // the drainer's packets, outside the lock
    std::size_t m_queuedBytes = 0;
    std::string m_capturedSink;  // under m_queueMutex
};

} // namespace platform
