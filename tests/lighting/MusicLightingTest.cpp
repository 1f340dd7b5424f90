// The music and screen lighting on the lighting page: the music panel and its stored layer,
// the keys sampled from the analyser's frame and from the screen, the loudness reports, and the
// message where no screen can be captured.
#include "lighting/KeySampler.h"
#include "lighting/LiveLighting.h"
#include "lighting/MusicLayer.h"
#include "lighting/MusicPanel.h"
#include "lighting/PageFixture.h"
#include "lighting/ScreenLight.h"
#include "audio/PulseServer.h"
#include "platform/audio/AudioLoopback.h"
#include "platform/screen/ScreenCapture.h"

#include "lumo/KeyboardCtrl.h"
#include "lumo/MComboBox.h"
#include "lumo/MSlider.h"

#include <gtest/gtest.h>

#include "screen/VirtualScreen.h" // after gtest: X11's macros clash with gtest's names

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

using keystead::store::DataStore;
using keystead::store::MusicLayerData;

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::kNoGridKey;

using namespace keystead::lighting;
using namespace lightingtest;
using keystead::device::KeyColour;

namespace {

// Mode value passed to Choose to select the music effect; the music panel's controls appear only
// under it.
constexpr int kMusicMode = 10;
// Passed to Choose to select screen lighting.
constexpr int kScreenMode = 11; // the first model only
// Expected colour of every preview key while the family-B music effect is in view; in the low-red,
// high-blue packing that Streamed reads, it has green and blue full and red zero.
constexpr std::uint32_t kCyan = 0xFFFF00;
// Red bars at 100 %: 255 × int(100 × 2.55) / 256.
constexpr std::uint32_t kBarRed = 255 * int(100 * 2.55) / 256;

// Polls `done` every 5 ms and returns false once 30 s have passed, so a callback that never
// becomes true fails the test instead of hanging it.
bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A 1500 Hz sine (stereo float, 48 kHz) in every drain: columns 64 to 67 of the spectrum.
class ToneSource : public platform::AudioLoopback {
public:
    // 480 interleaved stereo frames, 10 ms at 48 kHz.
    ToneSource() : m_packet(2 * 480)
    {
        // 480 × 1500 / 48000 = 15 whole periods, so replaying the same packet joins without a
        // phase jump; left and right get the same sample.
        for (int i = 0; i < 480; ++i)
            m_packet[2 * i] = m_packet[2 * i + 1] = 0.1f * float(std::sin(2 * std::numbers::pi * 1500 * i / 48000));
    }
    // Start always succeeds and Stop does nothing, so the lighting always sees an open source.
    bool Start() override { return true; }
    void Stop() override {}
    // Each drain delivers the full stored packet with its 480-frame count.
    void Drain(const platform::AudioPacketSink& sink) override { sink(m_packet, 480); }

private:
    std::vector<float> m_packet;
};

// Cell (c, r) of the reduced screen has red c × 10, green r × 10 and blue 0x40.
class PaintedScreen : public platform::ScreenCapture {
public:
    // Red c × 10 in the low byte, green r × 10 in the next, blue 0x40 above; for example (3, 2)
    // gives 0x40141E.
    static std::uint32_t Colour(int c, int r) { return std::uint32_t(c * 10) | std::uint32_t(r * 10) << 8 | 0x400000; }
    // Fills the grid column by column at index c × rows + r and always reports success, so every
    // capture pass counts.
    bool Capture(platform::ScreenGrid& grid) override
    {
        for (int c = 0; c < platform::kScreenGridColumns; ++c)
            for (int r = 0; r < platform::kScreenGridRows; ++r)
                grid[std::size_t(c * platform::kScreenGridRows + r)] = Colour(c, r);
        return true;
    }
};

// Where the lighting's sound and screen come from.
enum class Sources { Generated, NoDisplay, Real };

// Only Real uses the default opener; NoDisplay still gets the generated tone.
LiveLighting::AudioOpener AudioOf(Sources sources)
{
    if (sources == Sources::Real)
        return {}; // the default output's monitor
    return [] { return std::make_unique<ToneSource>(); };
}

// NoDisplay returns an opener whose capture is null; the tests expect that to raise kNoDisplayText
// and leave every cell black.
LiveLighting::ScreenOpener ScreenOf(Sources sources)
{
    if (sources == Sources::Real)
        return {}; // the X11 screen of $DISPLAY
    // Captures `sources` by value because the opener outlives this call.
    return [sources]() -> std::unique_ptr<platform::ScreenCapture> {
        return sources == Sources::Generated ? std::make_unique<PaintedScreen>() : nullptr;
    };
}

// The page with the running lighting attached; the picture's hand-overs run at once.
struct MusicRig {
    // Declared before live, which binds to f's link, so f is built first and destroyed after live.
    PageFixture f;
    LiveLighting live;
    // Text ids handed to the notice callback, in the order they arrive.
    std::vector<int> notices;

    MusicRig(int deviceType, const wchar_t* layout, Sources sources = Sources::Generated)
        : f(deviceType, layout), live(*f.rig.rig.link, AudioOf(sources), ScreenOf(sources))
    {
        // Running posted work at once lets the tests read the page's Picture right after
        // SampleKeys without pumping a message loop.
        live.SetUiPoster([](std::function<void()> work) { work(); });
        live.SetNotice([this](int text) { notices.push_back(text); });
        // The page gets the live lighting before LoadLightModes, so the reload wires the panel to
        // it.
        f.dialog.page.SetLiveLighting(&live);
        f.dialog.page.LoadLightModes();
        f.rig.Settle();
    }
    // live is destroyed before f, so the page must drop its pointer here; stopping first ends the
    // lighting's work before the detach.
    ~MusicRig()
    {
        live.Stop();
        f.dialog.page.SetLiveLighting(nullptr);
    }
    // Calls the page's handler directly with lParam 0, bypassing the window.
    void Message(UINT id, UINT code, UINT wParam = 0) { f.dialog.page.OnControlMessage(id, code, wParam, 0); }
    // Selects the item carrying `data`, then sends MN_CLICK, the notification a user's choice
    // produces.
    void Pick(UINT comboId, long data)
    {
        const int row = f.As<Lumo::MComboBox>(comboId)->SelectData(data);
        Message(comboId, Lumo::MN_CLICK, UINT(row));
    }
    // Moves the slider and then sends MN_POSCHANGED with the same position, as a drag would.
    void Slide(UINT sliderId, int position)
    {
        f.As<Lumo::MSlider>(sliderId)->SetProgress(position);
        Message(sliderId, Lumo::MN_POSCHANGED, UINT(position));
    }
    // A failed read is flagged as a test failure and a default layer is returned.
    MusicLayerData Layer()
    {
        MusicLayerData layer;
        EXPECT_TRUE(f.rig.rig.store.GetMusicLayer(kMusicLayerId, layer));
        return layer;
    }
    // The worker's idle cycles on the lighting page, each with the keys sampled now, until
    // `done` says so (false after 30 s).
    bool StreamUntil(const std::function<bool(const platform::SimulatedKeyboardState&)>& done)
    {
        devtest::RecordingHost& host = f.rig.rig.host;
        // Each pass samples the keys into host.picture before the worker's cycle, so the cycle
        // sends the newest colours with the lighting tab current.
        f.rig.rig.session.SetCurrentTab(keystead::device::kLightingTabIndex);
        host.lightFunc = live.EffectFunc();
        return WaitFor([&] {
            host.picture = live.SampleKeys();
            f.rig.rig.worker.Cycle();
            return done(f.rig.rig.keyboard->State());
        });
    }
    // A key's colour in the keyboard's stream table.
    std::uint32_t Streamed(const platform::SimulatedKeyboardState& state, int keyCode) const
    {
        // Three bytes per key slot; slot 5 reads bytes 15, 16 and 17, packed low to high into the
        // same layout as kBarRed.
        const std::size_t at = std::size_t(f.rig.layout.keyIndexMap.at(keyCode)) * 3;
        return state.colourStream[at] | state.colourStream[at + 1] << 8 | state.colourStream[at + 2] << 16;
    }
    // Scans rows, then columns, and converts the key's first grid cell to its music image point; a
    // key absent from the grid gives {-1, -1}.
    ImagePoint PointOf(const KeyColour& key) const
    {
        const DeviceLayout& l = f.rig.layout;
        for (int r = 0; r < l.rowCount; ++r)
            for (int c = 0; c < l.colCount; ++c)
                if (l.grid[std::size_t(r)][std::size_t(c)] == key.keyCode)
                    return MusicSamplePoint(r, c, l.rowCount, l.colCount);
        return {-1, -1};
    }
};

} // namespace

TEST(MusicLayer, ANewLayerTakesTheDefaultsOfTheKeyboardOnce)
{
    // Each keyboard kind gets a fresh in-memory database, so the first load always creates the
    // layer.
    for (const bool rgb : {true, false}) {
        DataStore store;
        ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
        const MusicSettings first = LoadMusicLayer(store, rgb, L"Music");
        EXPECT_EQ(first.foremode, rgb ? 17 : 1);
        EXPECT_EQ(first.gain, 300);
        EXPECT_EQ(first.backmode, 0);
        EXPECT_EQ(first.brightness, 100);
        EXPECT_EQ(store.GetSelectedMusicLayer(), kMusicLayerId);
        // The second load finds the stored layer, so the count stays at one.
        LoadMusicLayer(store, rgb, L"Music");
        EXPECT_EQ(store.CountMusicLayers(), 1);
    }
}

TEST(MusicPanel, FamilyAControlsWriteLayerOneAndComeBackOnReload)
{
    MusicRig m(101, L"k1_ansi");
    m.Pick(MusicPanel::kBars, 2);
    // Position 10 is stored and applied as 50, and position 0 later as 0, so the slider position
    // is not stored as it stands.
    m.Slide(MusicPanel::kGain, 10);
    m.Pick(MusicPanel::kBackground, 13);
    // Brightness 40 lands in backb_right unchanged.
    m.Slide(MusicPanel::kBrightness, 40);
    const MusicLayerData layer = m.Layer();
    EXPECT_EQ(layer.foremode, 2);
    EXPECT_EQ(layer.fore_amplitude, 50);
    EXPECT_EQ(layer.backmode, 13);
    EXPECT_EQ(layer.backb_right, 40);
    const MusicSettings live = m.live.Settings();
    EXPECT_EQ(live.foremode, 2);
    EXPECT_EQ(live.gain, 50);

    // Both sliders go to 0 before the reload, so the reloaded gain slider showing 0 proves it was
    // read back from the store.
    m.Slide(MusicPanel::kGain, 0);
    m.Slide(MusicPanel::kBrightness, 0);
    m.f.dialog.page.LoadLightModes();
    EXPECT_EQ(m.f.As<Lumo::MComboBox>(MusicPanel::kBars)->GetCurData(), 2);
    EXPECT_EQ(m.f.As<Lumo::MComboBox>(MusicPanel::kBackground)->GetCurData(), 13);
    EXPECT_EQ(m.f.As<Lumo::MSlider>(MusicPanel::kGain)->GetProgress(), 0);
    EXPECT_EQ(m.Layer().fore_amplitude, 0);
}

TEST(MusicPanel, TheModelsFamilyPanelShowsOnlyForTheMusicEffect)
{
    // Device types of 200 and above count as family B in the checks below.
    for (const Model& model : kModels) {
        SCOPED_TRACE(model.deviceType);
        MusicRig m(model.deviceType, model.layout);
        const bool familyB = model.deviceType >= 200;
        for (const int mode : {1, kMusicMode}) {
            m.f.Choose(mode);
            const bool music = mode == kMusicMode;
            EXPECT_EQ(m.f.Shown(MusicPanel::kBars), music && !familyB);
            EXPECT_EQ(m.f.Shown(MusicPanel::kBrightness), music && !familyB);
            EXPECT_EQ(m.f.Shown(MusicPanel::kPattern), music && familyB);
            EXPECT_EQ(m.f.Shown(MusicPanel::kColours + 6), music && familyB);
            // With the music effect every model reports 0x200; with any other effect the editor's
            // configFunc is used.
            EXPECT_EQ(m.live.EffectFunc(), music ? 0x200 : m.f.rig.editor.View().configFunc);
        }
    }
}

TEST(MusicLighting, ATonePaintsTheKeysOfItsColumnsInTheBarColour)
{
    MusicRig m(101, L"k1_ansi");
    m.Pick(MusicPanel::kBars, 2); // red bars over a black background
    m.f.Choose(kMusicMode);
    m.live.SetPageShown(true);
    m.live.StartAnalyser();
    EXPECT_TRUE(m.live.Analyser()->MusicOn());
    // Waits for eight rendered frames of the generated 1500 Hz tone before sampling, for at most
    // 30 s.
    ASSERT_TRUE(WaitFor([&] { return m.live.Analyser()->FrameCount() >= 8; }));

    const std::vector<KeyColour> keys = m.live.SampleKeys();
    ASSERT_FALSE(keys.empty());
    int lit = 0, dark = 0;
    for (const KeyColour& k : keys) {
        const ImagePoint p = m.PointOf(k);
        // Keys sampled at x 60 to 70, from row 32 down, lie under the tone's bars and must be full
        // bar red; keys from x 160 on must be background black; keys in between are not checked.
        if (p.x >= 60 && p.x <= 70 && p.y >= 32) {
            EXPECT_EQ(k.colour, kBarRed) << k.keyCode;
            ++lit;
        } else if (p.x >= 160) {
            EXPECT_EQ(k.colour, 0u) << k.keyCode;
            ++dark;
        }
        // Every sampled key, checked or not, must show the same colour in the page's preview.
        EXPECT_EQ(m.f.dialog.page.Picture()->GetKeyColor(Lumo::DWORD(k.keyCode)), k.colour) << k.keyCode;
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);

    m.f.Choose(1); // another effect: nothing is sampled, the preview keeps the picture
    EXPECT_TRUE(m.live.SampleKeys().empty());
}

TEST(ScreenLighting, KeysTakeTheColourOfTheirScreenCell)
{
    MusicRig m(101, L"k1_ansi");
    m.f.Choose(kScreenMode);
    EXPECT_TRUE(m.notices.empty());
    m.live.SetPageShown(true);
    // Waits for the first capture pass so the painted grid has been read.
    ASSERT_TRUE(WaitFor([&] { return m.live.Screen()->Passes() >= 1; }));

    const DeviceLayout& l = m.f.rig.layout;
    ASSERT_GT(l.colCount, platform::kScreenGridColumns); // a wide grid: the last columns repeat
    const std::vector<KeyColour> keys = m.live.SampleKeys();
    std::size_t i = 0;
    // SampleKeys lists keys in row-major grid order, skipping empty cells, so index i walks in
    // step with the grid.
    for (int r = 0; r < l.rowCount; ++r)
        for (int c = 0; c < l.colCount; ++c) {
            const int code = l.grid[std::size_t(r)][std::size_t(c)];
            if (code == kNoGridKey)
                continue;
            ASSERT_LT(i, keys.size());
            EXPECT_EQ(keys[i].keyCode, code);
            // Keys past the last screen column expect the last column's cell at the layout's
            // bottom row, l.rowCount − 1, whatever their own row.
            const std::uint32_t expected = c < platform::kScreenGridColumns
                ? PaintedScreen::Colour(c, r)
                : PaintedScreen::Colour(platform::kScreenGridColumns - 1, l.rowCount - 1);
            EXPECT_EQ(keys[i].colour, expected) << r << "," << c;
            EXPECT_EQ(m.f.dialog.page.Picture()->GetKeyColor(Lumo::DWORD(code)), expected);
            ++i;
        }
    // No key beyond the grid's filled cells may be sampled.
    EXPECT_EQ(i, keys.size());
}

TEST(ScreenLighting, WithoutADisplayChoosingTheEffectSaysSo)
{
    MusicRig m(101, L"k1_ansi", Sources::NoDisplay);
    // Another effect raises no notice; choosing screen lighting then raises exactly one
    // kNoDisplayText.
    m.f.Choose(1);
    EXPECT_TRUE(m.notices.empty());
    m.f.Choose(kScreenMode);
    EXPECT_EQ(m.notices, std::vector<int>{LiveLighting::kNoDisplayText});
    m.live.SetPageShown(true);
    for (const KeyColour& k : m.live.SampleKeys())
        EXPECT_EQ(k.colour, 0u) << "nothing captured: the cells stay black";
}

TEST(MusicLevel, FamilyBSendsTheLoudnessWithThePanelsChoicesWhileTheEffectIsInView)
{
    MusicRig m(201, L"k2pro_ansi");
    m.f.Choose(kMusicMode);
    m.Pick(MusicPanel::kPattern, 2);
    m.Slide(MusicPanel::kSensitivity, 200); // factor 4
    // Clicking colour button 2 is reported later as musicColour 2.
    m.Message(MusicPanel::kColours + 2, Lumo::MN_CLICK);
    const auto state = [&] { return m.f.rig.rig.keyboard->State(); };

    // With 20 values index 10 is the tenth from the end; 0x1000 shifted gives 16, times the factor
    // 4 gives level 64.
    std::vector<std::int16_t> packet(20, 0);
    packet[10] = 0x1000; // the tenth value from the end: 16 after the shift
    m.live.Level().OnPacket(packet);
    // -1 means nothing has been sent yet.
    EXPECT_EQ(state().musicLevel, -1) << "the page is not in view";

    m.live.SetPageShown(true);
    struct Case {
        std::int16_t value;
        int level;
    };
    // The sign is dropped, so -0x1000 also gives 64; 0x4000 gives 64 × 4 = 256, held to 255; 0
    // gives 0.
    for (const Case c : {Case{0x1000, 64}, Case{-0x1000, 64}, Case{0x4000, 255}, Case{0, 0}}) {
        packet[10] = c.value;
        m.live.Level().OnPacket(packet);
        EXPECT_EQ(state().musicLevel, c.level) << c.value;
    }
    EXPECT_EQ(state().musicEffect, 2);
    EXPECT_EQ(state().musicColour, 2);
    // An empty packet is reported as level 0.
    m.live.Level().OnPacket({});
    EXPECT_EQ(state().musicLevel, 0) << "no packet: silence";
    // While family-B music is in view every preview key shows kCyan.
    for (const Lumo::KEY_INFO* key : m.f.dialog.page.Picture()->GetKeyItems())
        EXPECT_EQ(key->color, kCyan) << key->keyValue;

    m.live.StartAnalyser();
    EXPECT_FALSE(m.live.Analyser()->MusicOn()) << "nothing samples the analyser for this keyboard";

    // After leaving the effect a loud packet still leaves the level at 0.
    m.f.Choose(1);
    packet[10] = 0x1000;
    m.live.Level().OnPacket(packet);
    EXPECT_EQ(state().musicLevel, 0) << "another effect: nothing sent";
}

TEST(MusicLevel, PacketAmplitudeReadsTheTenthValueFromTheEnd)
{
    struct Case {
        std::vector<std::int16_t> samples;
        int amplitude;
    };
    // -32768 has magnitude 32768, which shifts to 128; nine values are fewer than ten, so the
    // first, 0x0300, gives 3.
    const Case cases[] = {
        {{}, 0},
        {{0x7F00}, 0x7F},                       // shorter packets use their first value
        {{-32768, 0, 0}, 128},
        {std::vector<std::int16_t>(9, 0x0300), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PacketAmplitude(c.samples), c.amplitude) << c.samples.size();
    // With twelve values index 2 is the tenth from the end: 0x2000 shifts to 0x20.
    std::vector<std::int16_t> twelve(12, 0);
    twelve[2] = 0x2000;
    EXPECT_EQ(PacketAmplitude(twelve), 0x20);
}

TEST(LiveLighting, AToneOnTheSoundServerReachesTheKeyboardAsAColourStream)
{
    audiotest::PulseServer pulse;
    // Skips instead of failing when no PulseAudio server can be started.
    if (!pulse.Ready())
        GTEST_SKIP() << "no PulseAudio";
    pulse.PlayTone(1500); // columns 64 to 67 of the spectrum
    MusicRig m(101, L"k1_ansi", Sources::Real);
    m.Pick(MusicPanel::kBars, 2); // red bars over a black background
    m.f.Choose(kMusicMode);
    m.live.SetPageShown(true);
    m.live.StartAnalyser();

    // The far range here also takes keys left of x 40, wider than in the generated-tone test.
    std::vector<int> near, far; // sampled beside the tone's columns, and far from them
    for (const KeyColour& k : m.live.SampleKeys()) {
        const ImagePoint p = m.PointOf(k);
        if (p.x >= 60 && p.x <= 70 && p.y >= 32)
            near.push_back(k.keyCode);
        else if (p.x < 40 || p.x >= 160)
            far.push_back(k.keyCode);
    }
    ASSERT_FALSE(near.empty());
    ASSERT_FALSE(far.empty());
    // Runs worker cycles until the stream has started with every near key bar red and every far
    // key black, for at most 30 s.
    EXPECT_TRUE(m.StreamUntil([&](const platform::SimulatedKeyboardState& s) {
        return s.streamStarted && std::all_of(near.begin(), near.end(), [&](int k) { return m.Streamed(s, k) == kBarRed; })
            && std::all_of(far.begin(), far.end(), [&](int k) { return m.Streamed(s, k) == 0; });
    })) << "the stream never showed the tone's columns lit and the others dark";
    // Once the stream matched, the preview must show the same bar red.
    for (const int k : near)
        EXPECT_EQ(m.f.dialog.page.Picture()->GetKeyColor(Lumo::DWORD(k)), kBarRed) << k;
}

TEST(LiveLighting, APaintedScreenReachesTheKeyboardAsAColourStream)
{
    screentest::VirtualScreen screen;
    // Skips when no Xvfb display can be started.
    if (!screen.Ready())
        GTEST_SKIP() << "Xvfb not available";
    // Paints cells whose expected colours ColourOf returns.
    screentest::VirtualScreen::PaintCells();
    MusicRig m(101, L"k1_ansi", Sources::Real);
    m.f.Choose(kScreenMode);
    EXPECT_TRUE(m.notices.empty());
    m.live.SetPageShown(true);

    const DeviceLayout& l = m.f.rig.layout;
    EXPECT_TRUE(m.StreamUntil([&](const platform::SimulatedKeyboardState& s) {
        // Only cells inside both the key grid and the screen grid are compared; wider key columns
        // are not checked here.
        for (int r = 0; r < l.rowCount && r < platform::kScreenGridRows; ++r)
            for (int c = 0; c < l.colCount && c < platform::kScreenGridColumns; ++c) {
                const int code = l.grid[std::size_t(r)][std::size_t(c)];
                if (code != kNoGridKey && m.Streamed(s, code) != screentest::VirtualScreen::ColourOf(c, r))
                    return false;
            }
        return true;
    })) << "the stream never carried the screen's cells";
}
