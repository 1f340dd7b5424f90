#pragma once
#include <cstdint>
#include <functional>
#include <span>

// Capture of what the computer plays (the monitor of the default output), for the music
// lighting. Capture runs on a thread of its own and queues the packets; the analyser drains them
// once per frame.
namespace platform {

// One captured packet: interleaved 32-bit float samples and their frame count.
using AudioPacketSink = std::function<void(std::span<const float> values, std::uint32_t frames)>;

class AudioLoopback {
public:
    virtual ~AudioLoopback() = default;
    // Starts (or restarts) capture from the current default output; false when there is none.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Hands every packet queued since the last call to `sink`, oldest first, and forgets them.
    virtual void Drain(const AudioPacketSink& sink) = 0;
    // Nobody reads the packets for now: a source whose capture costs something rests (and
    // queues nothing) until resumed. Kept across Stop and Start.
    virtual void SetPaused(bool) {}
};

} // namespace platform
