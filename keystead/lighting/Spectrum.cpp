/*
 * Turns audio packets into kColumns smoothed levels. AddPacket averages groups of four values,
 * scales them by the gain and writes each result twice into a ring of kHistorySize samples.
 * Analyse unrolls the ring, windows it and runs a real FFT. It then maps 64 bin magnitudes to
 * levels that rise at once and fall only through Decay, then smooths them and eases m_out toward
 * them. Each object allocates one kiss_fftr plan and frees it in its destructor.
 */
#include "lighting/Spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace keystead::lighting {
namespace {

constexpr int kBins = 64; // bins shown, four columns each

struct Tables {
    std::array<std::array<float, kColumns>, 3> windows{}; // Hann, Hamming, Blackman
    std::array<float, kColumns> weights{};

    Tables()
    {
        for (int i = 0; i < kColumns; ++i) {
            // The window tables span kColumns points; the weights ramp from 0.04 to just under
            // 0.54, favouring higher bins.
            const double x = 2 * std::numbers::pi * i / kColumns;
            windows[0][i] = float((1 - std::cos(x)) / 2);
            windows[1][i] = float(0.54 - 0.46 * std::cos(x));
            windows[2][i] = float(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x));
            weights[i] = float(0.04 + 0.5 * i / kColumns);
        }
    }
};

const Tables& SharedTables()
{
    static const Tables tables;
    return tables;
}

float Mean(const std::array<float, kColumns>& v, int first, int last)
{
    float sum = 0;
    for (int i = first; i <= last; ++i)
        sum += v[i];
    // Mean over first to last inclusive.
    return sum / float(last - first + 1);
}

} // namespace

Spectrum::Spectrum() : m_fft(kiss_fftr_alloc(kHistorySize, 0, nullptr, nullptr)) {}

Spectrum::~Spectrum()
{
    kiss_fftr_free(m_fft);
}

void Spectrum::SetSmoothing(int mode, int width)
{
    m_smoothMode = mode;
    // Width is kept between 1 and kColumns / 4.
    m_smoothWidth = std::clamp(width, 1, kColumns / 4);
}

void Spectrum::Decay()
{
    // m_decay is a percentage: 90 keeps 90% of each level per call.
    for (float& l : m_levels)
        l = l * float(m_decay) / 100.0f;
}

void Spectrum::AddPacket(std::span<const float> values, std::uint32_t frames)
{
    // Frames are rounded up to groups of four, and values past the span count as 0; e.g. 10 frames
    // make 3 groups, the last with 2 values.
    const std::size_t groups = (std::size_t(frames) + 3) / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        float sum = 0;
        for (std::size_t j = g * 4; j < g * 4 + 4; ++j)
            sum += j < values.size() ? values[j] : 0.0f;
        // × 0.25 averages the group; × 2 and the gain then scale it.
        const float sample = float(sum * 0.25 * 2 * m_gain);
        for (int t = 0; t < 2; ++t) {
            m_history[m_head] = sample;
            m_head = (m_head + 1) % kHistorySize;
        }
    }
}

void Spectrum::Analyse()
{
    const Tables& tables = SharedTables();
    // m_head is the oldest slot, so the work buffer runs from oldest to newest.
    std::copy(m_history.begin() + m_head, m_history.end(), m_work.begin());
    std::copy(m_history.begin(), m_history.begin() + m_head, m_work.begin() + (kHistorySize - m_head));
    // Window 1 to 3 picks a table; any other value leaves the samples unweighted.
    if (m_window >= 1 && m_window <= 3)
        for (int i = 0; i < kColumns; ++i)
            m_work[i] *= tables.windows[m_window - 1][i];

    // Real FFT; packed as 256 complex bins with the Nyquist real in bin 0's imaginary part.
    auto* cpx = reinterpret_cast<kiss_fft_cpx*>(m_bins.data());
    kiss_fftr(m_fft, m_work.data(), cpx);
    float* packed = m_bins.data();
    // Slot 1 holds DC's imaginary part, which is zero for real input.
    packed[1] = cpx[kHistorySize / 2].r;
    for (int i = 0; i < kHistorySize; ++i)
        packed[i] /= float(kHistorySize);
    packed[0] = packed[2]; // no DC term
    for (int i = 0; i < kColumns; ++i)
        packed[i] *= tables.weights[i];

    for (int k = 0; k < kBins; ++k) {
        const float re = packed[2 * k];
        const float im = packed[2 * k + 1];
        const double m = std::sqrt(double(re) * re + double(im) * im);
        // E.g. m = 1 gives 0.5 × log10(1.1) + 0.9 ≈ 0.92; small m goes negative and is clamped to
        // 0 below.
        const double v = std::min(1.0, 0.5 * std::log10(1.1 * m) + 0.9 * m);
        float& level = m_levels[4 * k];
        // Peak hold: a level only rises here and falls through Decay.
        if (v > level)
            level = float(v);
        if (level < 0)
            level = 0;
        // Each bin fills four neighbouring columns.
        std::fill(m_levels.begin() + 4 * k + 1, m_levels.begin() + 4 * k + 4, level);
    }
    Smooth();
    // m_out moves m_easing of the gap toward the level each call; 0.5 halves it.
    for (int i = 0; i < kColumns; ++i)
        m_out[i] = float(m_out[i] + (m_levels[i] - m_out[i]) * m_easing);
}

void Spectrum::Smooth()
{
    const int n = m_smoothWidth;
    std::array<float, kColumns>& v = m_levels;
    if (m_smoothMode == 0) {
        // Mode 0 replaces each block of n with its mean, and the last n columns with theirs.
        for (int start = 0; start < kColumns - n; start += n)
            std::fill(v.begin() + start, v.begin() + start + n, Mean(v, start, start + n - 1));
        std::fill(v.end() - n, v.end(), Mean(v, kColumns - n, kColumns - 1));
    } else if (m_smoothMode == 1) {
        // Mode 1 is a moving average over 2n + 1 columns with truncated windows at the edges; it
        // works in place, so earlier results feed later means.
        for (int i = 0; i < n; ++i) {
            v[i] = Mean(v, 0, n + i);
            v[kColumns - 1 - i] = Mean(v, kColumns - 1 - n - i, kColumns - 1);
        }
        for (int i = n; i <= kColumns - 1 - n; ++i)
            v[i] = Mean(v, i - n, i + n);
    }
}

} // namespace keystead::lighting
