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

    void SetGain(double gain) { m_gain = gain; }
    double Gain() const { return m_gain; }
    void SetWindow(int window) { m_window = window; }
    void SetSmoothing(int mode, int width);
    void SetDecay(int percent) { m_decay = percent; }
    void SetEasing(double easing) { m_easing = easing; }

    // Start of a frame: every level keeps decay percent of itself.
    void Decay();
    // One captured packet of interleaved float samples: groups of four values, ceil(frames / 4)
    // of them, each appended twice as (sum × 0.25 × 2 × gain). Values beyond the packet count 0.
    void AddPacket(std::span<const float> values, std::uint32_t frames);
    // FFT of the history, levels of the 64 lowest bins (four columns each), smoothing, easing.
    void Analyse();

    const std::array<float, kColumns>& Levels() const { return m_levels; }
    const std::array<float, kColumns>& Output() const { return m_out; }

private:
    void Smooth();

    std::array<float, kHistorySize> m_history{}; // a ring: the oldest value at m_head
    int m_head = 0;
    std::array<float, kColumns> m_levels{};
    std::array<float, kColumns> m_out{};
    std::array<float, kHistorySize> m_work{};
    std::array<float, (kHistorySize / 2 + 1) * 2> m_bins{};
    kiss_fftr_state* m_fft = nullptr;
    double m_gain = 300;
    int m_decay = 80;
    int m_smoothMode = 1;
    int m_smoothWidth = 8;
    int m_window = 1;
    double m_easing = 1.0;
};

} // namespace keystead::lighting
