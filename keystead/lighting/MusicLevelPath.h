#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace platform {
class AudioLevelCapture;
}

// The loudness path of the music lighting: a capture of its own, polled every 33, 66 or 99 ms,
// turns each packet into one level for the keyboard, together with the pattern and colour the
// music panel chose. The keyboards that animate the music themselves use it; the loudness is
// sent whenever the lighting page shows a music effect.
namespace keystead::lighting {

struct LevelReport {
    int pattern = 1;
    int colour = 0;
    int amplitude = 0;   // |sample| >> 8
    double factor = 1.0; // sensitivity / 50
};

class MusicLevelPath {
public:
    static constexpr int kDefaultSensitivity = 50;
    using Gate = std::function<bool()>;
    using Deliver = std::function<void(const LevelReport&)>;

    // A packet reaches `deliver` only while `gate` says so.
    MusicLevelPath(Gate gate, Deliver deliver);
    ~MusicLevelPath();
    MusicLevelPath(const MusicLevelPath&) = delete;
    MusicLevelPath& operator=(const MusicLevelPath&) = delete;

    // Starts the capture thread once; false when there is no sound server (nothing is then
    // ever sent).
    bool Start();
    void Stop();

    void SetPattern(int pattern) { pattern_ = pattern; }
    void SetSensitivity(int position) { sensitivity_ = position; }
    void SetColour(int colour) { colour_ = colour; }
    // 33, 66 or 99 ms; 0 keeps the interval.
    void SetInterval(int ms);
    int Pattern() const { return pattern_; }
    int Sensitivity() const { return sensitivity_; }
    int Colour() const { return colour_; }

    // One polled packet (none: silence); the capture thread's step, tests call it directly.
    void OnPacket(std::span<const std::int16_t> samples);

private:
    std::unique_ptr<platform::AudioLevelCapture> capture_;
    Gate gate_;
    Deliver deliver_;
    std::atomic<int> pattern_{1};
    std::atomic<int> sensitivity_{kDefaultSensitivity};
    std::atomic<int> colour_{0};
};

// The level of a packet: the tenth value from the end (the first of a shorter packet), as a
// magnitude shifted right by 8; 0 without values.
int PacketAmplitude(std::span<const std::int16_t> samples);

} // namespace keystead::lighting
