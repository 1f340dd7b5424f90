#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "lighting/MusicSchemes.h"
#include "lighting/Spectrum.h"
#include "platform/time/PacedThread.h"

namespace platform {
class AudioLoopback;
}

// The music analyser: turns the captured sound into a spectrum and draws a 256 × 64 frame of
// bars over a background, every 15 ms while music lighting is on. Otherwise nobody samples the
// frame: the render thread sleeps and the capture rests until music lighting comes on again.
// Frames are double-buffered: the render thread draws into one buffer and publishes it; key
// sampling reads the published one.
namespace keystead::lighting {

struct MusicSettings {
    int foremode = 1;      // bar scheme
    int gain = 300;        // fore_amplitude, 0 to 1000
    int backmode = 0;      // background scheme
    int brightness = 100;  // background brightness in percent
};

struct ImagePoint {
    int x = 0;
    int y = 0;
};

class Visualizer {
public:
    static constexpr int kFrameMs = 15;
    static constexpr double kHueSpeed = 500;

    // `source` may be null (nothing to capture: the levels decay to 0).
    explicit Visualizer(platform::AudioLoopback* source = nullptr);
    ~Visualizer();
    Visualizer(const Visualizer&) = delete;
    Visualizer& operator=(const Visualizer&) = delete;

    // Settings from the music layer; safe from any thread (they take effect at the next frame).
    void SetSettings(const MusicSettings& settings);
    MusicSettings Settings() const;
    // Music lighting shown: frames every 15 ms; off, none, and the capture pauses.
    void SetMusicOn(bool on);
    bool MusicOn() const { return m_musicOn; }

    // The render thread; Stop waits for it to end.
    void Start();
    void Stop();

    // One frame: spectrum update from the queued packets, images, composition, publication,
    // hue advance. The render thread calls it; tests call it directly.
    void RenderFrame();

    // Pixels of the published frame (COLORREF), one per point; points outside give black.
    void Sample(std::span<const ImagePoint> points, std::span<std::uint32_t> colours) const;
    // A copy of the published frame.
    MusicImage Frame() const;
    const Spectrum& Analyser() const { return m_spectrum; }
    double Hue() const { return m_hue; }
    // Frames published since the start (for waiting in tests).
    std::uint64_t FrameCount() const { return m_frameCount; }

private:

    platform::AudioLoopback* m_source;
    Spectrum m_spectrum;
    mutable std::mutex m_settingsMutex;
    MusicSettings m_settings;
    std::atomic<bool> m_musicOn{false};
    double m_hue = 0;
    MusicImage m_background{};
    MusicImage m_bars{};
    std::array<MusicImage, 2> m_frames{};
    int m_published = 0;                 // under m_frameMutex
    mutable std::mutex m_frameMutex;     // the published index and readers of that buffer
    std::atomic<std::uint64_t> m_frameCount{0};
    platform::PacedThread m_thread;
};

// The frame: in rows 1 to 63 column x shows the bar where (64 − y) / 64 < out[x], else the
// background; row 0 shows a bar centred between columns 127 and 128 as wide as out[5] − 0.05.
void ComposeMusicFrame(const std::array<float, kColumns>& out, const MusicImage& bars, const MusicImage& background,
    MusicImage& frame);

// Key sampling of a key grid of `rows` × `columns` (at most 8 × 32): column j at
// x = j × (255 div columns), row i at y = int(i × q + 2 + q × 0.5) with q = 62 div rows.
ImagePoint MusicSamplePoint(int row, int column, int rows, int columns);

} // namespace keystead::lighting
