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
    // Whether the gate can open: while it cannot, the capture rests (no polling, no packets).
    void SetListening(bool listening);

    void SetPattern(int pattern) { m_pattern = pattern; }
    void SetSensitivity(int position) { m_sensitivity = position; }
    void SetColour(int colour) { m_colour = colour; }
    // 33, 66 or 99 ms; 0 keeps the interval.
    void SetInterval(int ms);
    int Pattern() const { return m_pattern; }
    int Sensitivity() const { return m_sensitivity; }
    int Colour() const { return m_colour; }

    // One polled packet (none: silence); the capture thread's step, tests call it directly.
    void OnPacket(std::span<const std::int16_t> samples);

private:
    std::unique_ptr<platform::AudioLevelCapture> m_capture;
    Gate m_gate;
    Deliver m_deliver;
    std::atomic<int> m_pattern{1};
    std::atomic<int> m_sensitivity{kDefaultSensitivity};
    std::atomic<int> m_colour{0};
};

// The level of a packet: the tenth value from the end (the first of a shorter packet), as a
// magnitude shifted right by 8; 0 without values.
int PacketAmplitude(std::span<const std::int16_t> samples);

} // namespace keystead::lighting
