/*
 * Runs the music analyser's frames. Each RenderFrame copies the settings, decays the spectrum,
 * feeds it the drained capture packets and analyses it. It then draws the background and bar
 * images, composes them into whichever of the two buffers is not published, and flips the
 * published index. Sample and Frame read only the published buffer, under the mutex that guards
 * the flip. The paced thread's period is 15000 (kFrameMs × 1000) while music is on and 0 while it
 * is off.
 */
#include "lighting/Visualizer.h"

#include "platform/audio/AudioLoopback.h"

#include <cmath>

namespace keystead::lighting {

Visualizer::Visualizer(platform::AudioLoopback* source) : m_source(source)
{
    // The capture starts paused, matching m_musicOn's initial false.
    if (m_source)
        m_source->SetPaused(true);
}

Visualizer::~Visualizer()
{
    // The render thread ends before the spectrum and buffers it uses are destroyed.
    Stop();
}

void Visualizer::SetSettings(const MusicSettings& settings)
{
    std::lock_guard lock(m_settingsMutex);
    m_settings = settings;
}

MusicSettings Visualizer::Settings() const
{
    std::lock_guard lock(m_settingsMutex);
    return m_settings;
}

void Visualizer::SetMusicOn(bool on)
{
    m_musicOn = on;
    if (m_source)
        m_source->SetPaused(!on);
    m_thread.Wake(); // leave the idle wait at once
}

void Visualizer::Start()
{
    m_thread.Start([this] { RenderFrame(); },
        [this] { return m_musicOn ? std::int64_t(kFrameMs) * 1000 : 0; });
}

void Visualizer::Stop()
{
    m_thread.Stop();
}

void Visualizer::RenderFrame()
{
    const MusicSettings s = Settings();
    m_spectrum.SetGain(s.gain);
    m_spectrum.Decay();
    if (m_source)
        m_source->Drain([this](std::span<const float> values, std::uint32_t frames) {
            m_spectrum.AddPacket(values, frames);
        });
    m_spectrum.Analyse();

    // fmod keeps the hue below 360 and the correction lifts a negative remainder: 362 becomes 2,
    // −30 becomes 330.
    m_hue = std::fmod(m_hue, 360.0);
    if (m_hue < 0)
        m_hue += 360;
    DrawScheme(s.backmode, s.brightness, m_hue, m_background);
    DrawScheme(s.foremode, 100, m_hue, m_bars);

    // Drawing happens outside the lock, so readers hold the mutex only to read the index or copy a
    // buffer.
    int target = 0;
    {
        std::lock_guard lock(m_frameMutex);
        target = 1 - m_published;
    }
    ComposeMusicFrame(m_spectrum.Output(), m_bars, m_background, m_frames[target]);
    {
        std::lock_guard lock(m_frameMutex);
        m_published = target;
    }
    ++m_frameCount;
    // 5 degrees per frame.
    m_hue += kHueSpeed / 100;
}

void ComposeMusicFrame(const std::array<float, kColumns>& out, const MusicImage& bars, const MusicImage& background,
    MusicImage& frame)
{
    // Row y shows a bar where the level exceeds (64 − y) / 64. A level of 0.5 fills rows 33 to 63,
    // because row 32 gives exactly 0.5.
    for (int y = 1; y < kImageHeight; ++y) {
        const double height = (64.0 - y) / 64.0;
        for (int x = 0; x < kImageWidth; ++x) {
            const int i = y * kImageWidth + x;
            frame[i] = height < out[x] ? bars[i] : background[i];
        }
    }
    // Row 0: a bar centred between columns 127 and 128, as wide as column 5's level.
    const double reach = out[5] - 0.05;
    for (int x = 0; x < kImageWidth; ++x) {
        // Columns 127 and 128 are both 0 from the centre. An out[5] of 0.55 gives a reach of 0.5
        // and a bar over columns 64 to 191; 0.05 or less draws none.
        const double from = x >= 128 ? (x - 128) / 128.0 : (127 - x) / 128.0;
        frame[x] = from < reach ? bars[x] : background[x];
    }
}

void Visualizer::Sample(std::span<const ImagePoint> points, std::span<std::uint32_t> colours) const
{
    std::lock_guard lock(m_frameMutex);
    const MusicImage& frame = m_frames[m_published];
    // The loop stops at the shorter span, and any extra colours keep their values.
    for (std::size_t i = 0; i < points.size() && i < colours.size(); ++i) {
        const ImagePoint p = points[i];
        const bool inside = p.x >= 0 && p.x < kImageWidth && p.y >= 0 && p.y < kImageHeight;
        colours[i] = inside ? frame[p.y * kImageWidth + p.x] : 0;
    }
}

MusicImage Visualizer::Frame() const
{
    std::lock_guard lock(m_frameMutex);
    return m_frames[m_published];
}

ImagePoint MusicSamplePoint(int row, int column, int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return {};
    // Integer division: 6 rows give q = 10, so row 2 samples y = int(20 + 2 + 5) = 27, and 32
    // columns step x by 7.
    const int q = 62 / rows;
    return {column * (255 / columns), int(row * q + 2 + q * 0.5)};
}

} // namespace keystead::lighting
