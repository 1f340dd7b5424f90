#include "lighting/Visualizer.h"

#include "platform/audio/AudioLoopback.h"

#include <cmath>

namespace keystead::lighting {

Visualizer::Visualizer(platform::AudioLoopback* source) : source_(source) {}

Visualizer::~Visualizer()
{
    Stop();
}

void Visualizer::SetSettings(const MusicSettings& settings)
{
    std::lock_guard lock(settingsMutex_);
    settings_ = settings;
}

MusicSettings Visualizer::Settings() const
{
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void Visualizer::SetMusicOn(bool on)
{
    musicOn_ = on;
    thread_.Wake(); // leave the idle wait at once
}

void Visualizer::Start()
{
    thread_.Start([this] { RenderFrame(); },
        [this] { return std::int64_t(musicOn_ ? kFrameMs : kIdleMs) * 1000; });
}

void Visualizer::Stop()
{
    thread_.Stop();
}

void Visualizer::RenderFrame()
{
    const MusicSettings s = Settings();
    spectrum_.SetGain(s.gain);
    spectrum_.Decay();
    if (source_)
        source_->Drain([this](std::span<const float> values, std::uint32_t frames) {
            spectrum_.AddPacket(values, frames);
        });
    spectrum_.Analyse();

    hue_ = std::fmod(hue_, 360.0);
    if (hue_ < 0)
        hue_ += 360;
    DrawScheme(s.backmode, s.brightness, hue_, background_);
    DrawScheme(s.foremode, 100, hue_, bars_);

    int target = 0;
    {
        std::lock_guard lock(frameMutex_);
        target = 1 - published_;
    }
    ComposeMusicFrame(spectrum_.Output(), bars_, background_, frames_[target]);
    {
        std::lock_guard lock(frameMutex_);
        published_ = target;
    }
    ++frameCount_;
    hue_ += kHueSpeed / 100;
}

void ComposeMusicFrame(const std::array<float, kColumns>& out, const MusicImage& bars, const MusicImage& background,
    MusicImage& frame)
{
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
        const double from = x >= 128 ? (x - 128) / 128.0 : (127 - x) / 128.0;
        frame[x] = from < reach ? bars[x] : background[x];
    }
}

void Visualizer::Sample(std::span<const ImagePoint> points, std::span<std::uint32_t> colours) const
{
    std::lock_guard lock(frameMutex_);
    const MusicImage& frame = frames_[published_];
    for (std::size_t i = 0; i < points.size() && i < colours.size(); ++i) {
        const ImagePoint p = points[i];
        const bool inside = p.x >= 0 && p.x < kImageWidth && p.y >= 0 && p.y < kImageHeight;
        colours[i] = inside ? frame[p.y * kImageWidth + p.x] : 0;
    }
}

MusicImage Visualizer::Frame() const
{
    std::lock_guard lock(frameMutex_);
    return frames_[published_];
}

ImagePoint MusicSamplePoint(int row, int column, int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return {};
    const int q = 62 / rows;
    return {column * (255 / columns), int(row * q + 2 + q * 0.5)};
}

} // namespace keystead::lighting
