#include "lighting/MusicSchemes.h"
#include "lighting/Spectrum.h"
#include "lighting/Visualizer.h"
#include "platform/audio/AudioLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace keystead::lighting;

namespace {

constexpr int kRate = 48000;
// A full channel at 100 %: 255 × int(100 × 2.55) / 256 (2.55 × 100 truncates to 254).
constexpr std::uint32_t kFull = 255 * int(100 * 2.55) / 256;
constexpr std::uint32_t kRed = kFull;
constexpr std::uint32_t kGreen = kFull << 8;
constexpr std::uint32_t kYellow = kRed | kGreen;
constexpr std::uint32_t kBlue = kFull << 16;

// A stereo float packet of `frames` frames of a sine at `hz` (frames of silence when hz is 0).
std::vector<float> Tone(double hz, std::uint32_t frames, float amplitude = 0.1f)
{
    std::vector<float> v(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = hz > 0 ? amplitude * float(std::sin(2 * std::numbers::pi * hz * i / kRate)) : 0.0f;
    return v;
}

// Plays the same packet once per drain.
class ToneSource : public platform::AudioLoopback {
public:
    bool Start() override { return true; }
    void Stop() override {}
    void Drain(const platform::AudioPacketSink& sink) override { sink(packet, frames); }
    std::vector<float> packet;
    std::uint32_t frames = 0;
};

int Peak(const std::array<float, kColumns>& v)
{
    return int(std::max_element(v.begin(), v.end()) - v.begin());
}

} // namespace

TEST(Spectrum, ToneLightsItsColumnsAndNotTheOthers)
{
    // 93.75 Hz per bin, four columns per bin.
    struct Case {
        double hz;
        int column;
    };
    for (const Case c : {Case{750, 32}, Case{1500, 64}, Case{3000, 128}, Case{4500, 192}}) {
        SCOPED_TRACE(c.hz);
        Spectrum s;
        const std::vector<float> packet = Tone(c.hz, 1024);
        s.AddPacket(packet, 1024); // 256 groups: the whole history
        s.Analyse();
        const auto& out = s.Output();
        EXPECT_NEAR(Peak(out), c.column + 1.5, 6);
        EXPECT_GT(out[c.column + 1], 0.25f);
        for (int x = 0; x < kColumns; ++x) {
            if (std::abs(x - c.column) > 40) {
                EXPECT_LT(out[x], 0.1f) << "column " << x;
            }
        }
    }
}

TEST(Spectrum, SilenceDecaysEveryLevelByAFifthPerFrame)
{
    Spectrum s;
    s.SetSmoothing(2, 8); // no smoothing: the decay alone
    const std::vector<float> loud = Tone(1500, 1024);
    s.AddPacket(loud, 1024);
    s.Analyse();
    const std::array<float, kColumns> before = s.Levels();
    ASSERT_GT(before[64], 0.5f);
    const std::vector<float> quiet = Tone(0, 1024);
    s.Decay();
    s.AddPacket(quiet, 1024);
    s.Analyse();
    for (int x = 0; x < kColumns; ++x)
        EXPECT_FLOAT_EQ(s.Levels()[x], before[x] * 0.8f) << x;
    // One loud frame raises its columns at once again.
    s.Decay();
    s.AddPacket(loud, 1024);
    s.Analyse();
    EXPECT_FLOAT_EQ(s.Levels()[64], before[64]);
}

TEST(Spectrum, ShortPacketsReadNothingBeyondTheirValues)
{
    Spectrum s;
    const std::vector<float> three = {1, 1, 1};
    s.AddPacket(three, 7); // says 7 frames, holds 3 values: the rest counts 0
    s.AddPacket({}, 0);
    s.Analyse();
    for (float v : s.Output())
        EXPECT_TRUE(std::isfinite(v));
}

TEST(MusicFrame, LevelsLightRowsStrictlyAboveTheirHeight)
{
    MusicImage bars;
    MusicImage background;
    bars.fill(kRed);
    background.fill(kBlue);
    std::array<float, kColumns> out{};
    out[10] = 1.0f;
    out[20] = float((64 - 40) / 64.0); // exactly row 40's height: row 40 stays dark
    MusicImage frame;
    ComposeMusicFrame(out, bars, background, frame);
    auto at = [&](int x, int y) { return frame[y * kImageWidth + x]; };
    for (int y = 1; y < 64; ++y)
        EXPECT_EQ(at(10, y), kRed) << y;
    EXPECT_EQ(at(20, 40), kBlue);
    EXPECT_EQ(at(20, 41), kRed);
    EXPECT_EQ(at(30, 63), kBlue);
    // Row 0: centred bar as wide as out[5] − 0.05.
    out[5] = 0.3f;
    ComposeMusicFrame(out, bars, background, frame);
    EXPECT_EQ(at(128, 0), kRed);
    EXPECT_EQ(at(127, 0), kRed);
    EXPECT_EQ(at(128 + 31, 0), kRed); // 31/128 < 0.25
    EXPECT_EQ(at(128 + 33, 0), kBlue);
    EXPECT_EQ(at(127 - 33, 0), kBlue);
}

TEST(MusicFrame, KeyRowsAndColumnsSampleTheImage)
{
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(MusicSamplePoint(row, 0, 6, 21).y, 7 + 10 * row);
    EXPECT_EQ(MusicSamplePoint(0, 20, 6, 21).x, 20 * 12);
    EXPECT_EQ(MusicSamplePoint(7, 31, 8, 32).x, 31 * 7);
    EXPECT_EQ(MusicSamplePoint(7, 31, 8, 32).y, int(7 * 7 + 2 + 3.5));
    EXPECT_EQ(MusicSamplePoint(0, 0, 0, 0).x, 0); // no grid: no division by zero
}

TEST(MusicSchemes, ColoursBrightnessAndGradients)
{
    MusicImage img;
    auto at = [&](int x, int y) { return img[y * kImageWidth + x]; };
    DrawScheme(3, 100, 0, img); // orange
    EXPECT_EQ(at(5, 5), kRed | (64 * 254 / 256) << 8);
    DrawScheme(1, 50, 0, img); // 255 × int(127.5) / 256
    EXPECT_EQ(at(0, 0), 0x7E7E7Eu);
    DrawScheme(0, 100, 0, img);
    EXPECT_EQ(at(100, 30), 0u);
    DrawScheme(99, 100, 0, img);
    EXPECT_EQ(at(100, 30), 0u);

    DrawScheme(9, 100, 0, img); // green, yellow, red from the bottom up
    EXPECT_EQ(at(0, 63), kGreen);
    EXPECT_EQ(at(0, 32), kYellow);
    EXPECT_EQ(at(0, 1), kRed);
    EXPECT_EQ(at(255, 0), kRed); // row 0 right end: last colour
    EXPECT_EQ(at(128, 0), kGreen); // centre: first colour
    EXPECT_EQ(at(0, 0), kRed);   // left end: last colour

    DrawScheme(16, 100, 0, img); // column x has hue 256 − x
    EXPECT_EQ(at(16, 40), kBlue); // hue 240
}

TEST(MusicSchemes, RadialSchemesTurnWithTheHue)
{
    MusicImage still;
    MusicImage turned;
    DrawScheme(17, 100, 0, still);
    DrawScheme(17, 100, 90, turned);
    EXPECT_NE(still, turned);
    // Straight left of the centre (128, 32) the angle is 180 + 180: the rotating hue itself.
    EXPECT_EQ(still[32 * kImageWidth], kRed);
    DrawScheme(17, 100, 120, turned);
    EXPECT_EQ(turned[32 * kImageWidth], kGreen);
    DrawScheme(18, 100, 240, turned); // around (128, 64): row 64 is just below the image
    EXPECT_NE(turned[63 * kImageWidth], kRed);
    DrawScheme(19, 100, 120, still);
    EXPECT_EQ(still[0], kGreen); // hue 120: green
}

TEST(Visualizer, ToneDrawsBarsInItsColumnsOverTheBackground)
{
    ToneSource source;
    source.packet = Tone(1500, 1024);
    source.frames = 1024;
    Visualizer v(&source);
    v.SetSettings({.foremode = 2, .gain = 300, .backmode = 7, .brightness = 100});
    v.RenderFrame();
    const std::array<ImagePoint, 3> points = {ImagePoint{65, 57}, ImagePoint{220, 57}, ImagePoint{300, 5}};
    std::array<std::uint32_t, 3> colours{};
    v.Sample(points, colours);
    EXPECT_EQ(colours[0], kRed);
    EXPECT_EQ(colours[1], kBlue);
    EXPECT_EQ(colours[2], 0u); // outside the image
    EXPECT_EQ(v.FrameCount(), 1u);
    EXPECT_DOUBLE_EQ(v.Hue(), 5.0);
}

TEST(Visualizer, RenderThreadPublishesFramesUntilStopped)
{
    Visualizer v(nullptr);
    v.SetMusicOn(true);
    v.Start();
    while (v.FrameCount() < 3)
        std::this_thread::yield();
    v.Stop();
    const std::uint64_t stopped = v.FrameCount();
    EXPECT_EQ(v.FrameCount(), stopped);
    EXPECT_EQ(v.Frame()[0], 0u); // silence over a black background
}
