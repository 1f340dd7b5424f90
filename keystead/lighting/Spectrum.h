#pragma once
#include <array>
#include <cstdint>
#include <span>

struct kiss_fftr_state;

// The music analyser's spectrum: a 512-value sample history, a 512-point real FFT of it
// (window, weighting) and 256 column levels that decay, smooth and ease from frame to frame.
// Fixed-size tables; nothing is allocated per frame.
namespace keystead::lighting {

inline constexpr int kHistorySize = 512;
inline constexpr int kColumns = 256;

enum class SpectrumWindow { None = 0, Hann = 1, Hamming = 2, Blackman = 3 };

class Spectrum {
public:
    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    void SetGain(double gain) { gain_ = gain; }
    double Gain() const { return gain_; }
    void SetWindow(int window) { window_ = window; }
    void SetSmoothing(int mode, int width);
    void SetDecay(int percent) { decay_ = percent; }
    void SetEasing(double easing) { easing_ = easing; }

    // Start of a frame: every level keeps decay percent of itself.
    void Decay();
    // One captured packet of interleaved float samples: groups of four values, ceil(frames / 4)
    // of them, each appended twice as (sum × 0.25 × 2 × gain). Values beyond the packet count 0.
    void AddPacket(std::span<const float> values, std::uint32_t frames);
    // FFT of the history, levels of the 64 lowest bins (four columns each), smoothing, easing.
    void Analyse();

    const std::array<float, kColumns>& Levels() const { return levels_; }
    const std::array<float, kColumns>& Output() const { return out_; }

private:
    void Smooth();

    std::array<float, kHistorySize> history_{}; // a ring: the oldest value at head_
    int head_ = 0;
    std::array<float, kColumns> levels_{};
    std::array<float, kColumns> out_{};
    std::array<float, kHistorySize> work_{};
    std::array<float, (kHistorySize / 2 + 1) * 2> bins_{};
    kiss_fftr_state* fft_ = nullptr;
    double gain_ = 300;
    int decay_ = 80;
    int smoothMode_ = 1;
    int smoothWidth_ = 8;
    int window_ = 1;
    double easing_ = 1.0;
};

} // namespace keystead::lighting
