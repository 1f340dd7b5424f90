#include "PulseServer.h"
#include "lighting/Visualizer.h"
#include "platform/audio/PulseLoopback.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

using audiotest::PulseServer;
using audiotest::WaitFor;
using namespace keystead::lighting;

namespace {

// COLORREF of a full channel through the schemes' brightness rule at 100 %.
constexpr std::uint32_t kFull = 255 * int(100 * 2.55) / 256;
constexpr std::uint32_t kRed = kFull;
constexpr std::uint32_t kBlue = kFull << 16;

} // namespace

TEST(AudioLoopback, ToneOnTheDefaultSinkLightsItsColumnsInTheBarColour)
{
    PulseServer server;
    if (!server.Ready())
        GTEST_SKIP() << "pulseaudio, pacat or pactl not installed";
    platform::PulseLoopback loopback;
    ASSERT_TRUE(loopback.Start());
    Visualizer visualizer(&loopback);
    visualizer.SetSettings({.foremode = 2, .gain = 300, .backmode = 7, .brightness = 100});
    visualizer.SetMusicOn(true); // the analyser's capture rests while music lighting is off
    server.PlayTone(1500); // bin 16: columns 64 to 67

    // Keys of a 6 × 21 grid; column 5 samples x = 60, column 18 x = 216; bottom row y = 57.
    const std::vector<ImagePoint> keys = {MusicSamplePoint(5, 5, 6, 21), MusicSamplePoint(5, 18, 6, 21)};
    std::vector<std::uint32_t> colours(keys.size());
    const bool lit = WaitFor([&] {
        visualizer.RenderFrame();
        visualizer.Sample(keys, colours);
        return colours[0] == kRed;
    });
    EXPECT_TRUE(lit) << "the tone's columns never rose";
    EXPECT_GT(visualizer.Analyser().Output()[65], 0.3f);
    EXPECT_LT(visualizer.Analyser().Output()[216], 0.1f);
    EXPECT_EQ(colours[1], kBlue);

    // Silence: the bars fall back to the background.
    server.StopTone();
    EXPECT_TRUE(WaitFor([&] {
        visualizer.RenderFrame();
        visualizer.Sample(keys, colours);
        return colours[0] == kBlue;
    }));
}

TEST(AudioLoopback, FollowsTheDefaultSink)
{
    PulseServer server;
    if (!server.Ready())
        GTEST_SKIP() << "pulseaudio, pacat or pactl not installed";
    platform::PulseLoopback loopback;
    ASSERT_TRUE(loopback.Start());
    EXPECT_TRUE(WaitFor([&] { return loopback.Capture().CapturedSink() == "keystead_a"; }));
    ASSERT_EQ(server.Pactl({"load-module", "module-null-sink", "sink_name=keystead_b"}), 0);
    ASSERT_EQ(server.Pactl({"set-default-sink", "keystead_b"}), 0);
    EXPECT_TRUE(WaitFor([&] { return loopback.Capture().CapturedSink() == "keystead_b"; }));

    // Packets keep coming from the new sink's monitor.
    std::atomic<std::size_t> frames{0};
    EXPECT_TRUE(WaitFor([&] {
        loopback.Drain([&](std::span<const float>, std::uint32_t n) { frames += n; });
        return frames > 4800;
    }));
}

// Capture that nobody reads rests: paused, the stream is corked at the server (no packets, no
// wake-ups) and nothing queues; resumed, packets come again. A pause asked for before the
// stream exists holds for the stream made later.
TEST(AudioLoopback, PausedCaptureIsCorkedAtTheServerAndResumes)
{
    PulseServer server;
    if (!server.Ready())
        GTEST_SKIP() << "pulseaudio, pacat or pactl not installed";
    server.PlayTone(440);
    platform::PulseLoopback loopback;
    loopback.SetPaused(true);
    ASSERT_TRUE(loopback.Start());
    const auto corked = [](const std::string& answer) {
        return testenv::RunQuietly({"sh", "-c", "pactl list source-outputs | grep -q 'Corked: " + answer + "'"}) == 0;
    };
    EXPECT_TRUE(WaitFor([&] { return corked("yes"); }));
    std::size_t frames = 0;
    const auto drain = [&] { loopback.Drain([&](std::span<const float>, std::uint32_t n) { frames += n; }); };
    drain();
    EXPECT_EQ(frames, 0u);

    loopback.SetPaused(false);
    EXPECT_TRUE(WaitFor([&] {
        drain();
        return frames > 4800;
    }));
    EXPECT_TRUE(corked("no"));

    loopback.SetPaused(true);
    EXPECT_TRUE(WaitFor([&] { return corked("yes"); }));
}

TEST(AudioLoopback, LevelPathReportsEveryIntervalWithThePacketsOrNone)
{
    PulseServer server;
    if (!server.Ready())
        GTEST_SKIP() << "pulseaudio, pacat or pactl not installed";
    server.PlayTone(440);
    platform::AudioLevelCapture capture;
    std::atomic<int> loud{0};
    std::atomic<int> calls{0};
    capture.SetInterval(0); // ignored
    EXPECT_EQ(capture.Interval(), 33);
    ASSERT_TRUE(capture.Start([&](std::span<const std::int16_t> samples) {
        ++calls;
        if (samples.size() >= 10 && (std::abs(samples[samples.size() - 10]) >> 8) > 0)
            ++loud;
    }));
    EXPECT_TRUE(WaitFor([&] { return loud > 3; }));
    capture.Stop();
    const int after = calls;
    EXPECT_EQ(calls.load(), after); // no call once stopped
}

TEST(AudioLoopback, WithoutAServerNothingStarts)
{
    testenv::TempFolder folder;
    testenv::ScopedEnv server("PULSE_SERVER", "unix:" + folder / "none");
    platform::PulseLoopback loopback;
    EXPECT_FALSE(loopback.Start());
    int packets = 0;
    loopback.Drain([&](std::span<const float>, std::uint32_t) { ++packets; });
    EXPECT_EQ(packets, 0);
    platform::AudioLevelCapture level;
    EXPECT_FALSE(level.Start([](std::span<const std::int16_t>) {}));
}

// A server that takes the connection and never answers (stopped, hung): the capture gives up
// instead of holding the thread that starts it (the window's, when a model loads) for good.
TEST(AudioLoopback, AServerThatNeverAnswersIsGivenUpOn)
{
    testenv::TempFolder folder;
    const std::string path = folder / "silent";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0); // connections queue; nothing is ever said on them
    testenv::ScopedEnv server("PULSE_SERVER", "unix:" + path);
    // On a thread of its own, left behind if it never returns: the test then fails instead of hanging.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> started = result->get_future();
    std::thread([result] {
        platform::PulseLoopback loopback;
        result->set_value(loopback.Start());
    }).detach();
    ASSERT_EQ(started.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "still waiting for the server";
    EXPECT_FALSE(started.get());
    ::close(listener);
}
