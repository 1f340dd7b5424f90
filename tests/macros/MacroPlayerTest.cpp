#include "../softkeys/Reports.h"

#include "macros/MacroPlayer.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <gtest/gtest.h>

using keystead::softkeys::VHidev;

namespace {

using expect::Concat;
using expect::Consumer;
using expect::Keys;
using platform::InjectionReport;

// A virtual device on a fake clock where every write takes writeMicros, and notes when each
// report was written.
class SlowDevice : public platform::SimulatedVirtualHidDevice {
public:
    bool Write(const InjectionReport& report) override
    {
        writtenAt.push_back(now);
        now += writeMicros;
        return SimulatedVirtualHidDevice::Write(report);
    }
    int64_t now = 1'000'000;
    int64_t writeMicros = 0;
    std::vector<int64_t> writtenAt;
};

class MacroPlayerTest : public ::testing::Test {
protected:
    MacroPlayerTest()
    {
        auto device = std::make_unique<SlowDevice>();
        device_ = device.get();
        vhid_ = std::make_unique<VHidev>(std::move(device));
        EXPECT_TRUE(store_.OpenDatabaseFile(L":memory:"));
        PlaybackTime time;
        time.now = [this] { return device_->now; };
        // Waking up takes a while too, and the pause asked for is the time to the deadline.
        time.waitUntil = [this](int64_t deadline) {
            pauses_.push_back(static_cast<int>((deadline - lastDeadline_) / 1000));
            lastDeadline_ = deadline;
            device_->now = std::max(device_->now, deadline) + wakeMicros;
            if (onPause)
                onPause();
        };
        player_ = std::make_unique<MacroPlayer>(*vhid_, store_, std::move(time));
    }

    // A macro of (type, virtual key, delay) events, stored out of order to show playing follows record_index.
    int AddMacro(int playTimes, const std::vector<std::tuple<int, int, int>>& events)
    {
        MacroData m;
        m.name = L"M";
        m.play_times = playTimes;
        m.delay_type = 1;
        const int id = store_.AddMacroWithSettings(m);
        for (size_t i = events.size(); i-- > 0;) {
            MacroRecordData e;
            e.macro_id = id;
            e.record_index = static_cast<int>(i);
            std::tie(e.type, e.value, e.delay_time) = events[i];
            store_.AddMacroEvent(e);
        }
        return id;
    }

    DataStore store_;
    SlowDevice* device_ = nullptr;
    int64_t lastDeadline_ = 0;
    int64_t wakeMicros = 0;
    std::unique_ptr<VHidev> vhid_;
    std::unique_ptr<MacroPlayer> player_;
    std::vector<int> pauses_;
    std::function<void()> onPause;
};

TEST_F(MacroPlayerTest, PlaysEveryRepetitionWithMinimumPausesAndReleases)
{
    const int id = AddMacro(3, {{2, 'A', 0}, {3, 'A', 20}});
    lastDeadline_ = device_->now;
    player_->PlayMacro(id);
    std::vector<InjectionReport> round = Concat({{Keys({4}), Keys({})}, expect::ReleaseAll()});
    EXPECT_EQ(device_->Reports(), Concat({expect::ReleaseAll(), round, round, round}));
    EXPECT_EQ(pauses_, (std::vector<int>{5, 20, 5, 20, 5, 20}));
}

TEST_F(MacroPlayerTest, EachEventIsSentAtItsOffsetWhateverWritingAndWakingCost)
{
    const int id = AddMacro(1, {{2, 'A', 10}, {3, 'A', 20}, {2, 'B', 30}, {3, 'B', 5}});
    device_->writeMicros = 3000;
    wakeMicros = 700;
    player_->PlayMacro(id);
    // Four writes release everything first; the events follow at 0, 10, 30 and 60 ms from the
    // first (plus one wake-up each), not drifting by the 3 ms every write takes.
    ASSERT_EQ(device_->writtenAt.size(), 4u + 4u + 4u);
    const int64_t start = device_->writtenAt[4];
    std::vector<int64_t> offsets;
    for (size_t i = 4; i < 8; ++i)
        offsets.push_back(device_->writtenAt[i] - start);
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 10'700, 30'700, 60'700}));
}

TEST_F(MacroPlayerTest, ConsumerKeysModifiersAndUntranslatedCodes)
{
    // Volume up (175 -> 234), left Ctrl (162 -> 224), an untranslated code (7 -> usage 0).
    const int id = AddMacro(1, {{2, 175, 1}, {3, 175, 1}, {2, 162, 1}, {2, 7, 1}, {3, 162, 1}});
    player_->PlayMacro(id);
    InjectionReport ctrlAndZero = Keys({224});
    ctrlAndZero.bytes[3] |= 0x01;
    InjectionReport zero = Keys({});
    zero.bytes[3] |= 0x01;
    EXPECT_EQ(device_->Reports(), Concat({expect::ReleaseAll(),
                                          {Consumer(0x00E9), Consumer(0), Keys({224}), ctrlAndZero, zero},
                                          expect::ReleaseAll()}));
}

TEST_F(MacroPlayerTest, MissingMacroOnlyReleases)
{
    player_->PlayMacro(99);
    EXPECT_EQ(device_->Reports(), expect::ReleaseAll());
    EXPECT_TRUE(pauses_.empty());
}

TEST_F(MacroPlayerTest, NothingIsPlayedWithoutVirtualDevice)
{
    const int id = AddMacro(1, {{2, 'A', 0}});
    device_->SetPresent(false);
    player_->PlayMacro(id);
    EXPECT_TRUE(device_->Reports().empty());
    device_->SetPresent(true);
    player_->PlayMacro(id);  // found again
    EXPECT_FALSE(device_->Reports().empty());
}

TEST_F(MacroPlayerTest, StopEndsPlaybackBeforeTheNextEventAndForGood)
{
    const int id = AddMacro(5, {{2, 'A', 100}, {3, 'A', 100}});
    onPause = [this] { player_->Stop(); };
    player_->PlayMacro(id);
    EXPECT_EQ(device_->Reports(), Concat({expect::ReleaseAll(), {Keys({4})}, expect::ReleaseAll()}));
    device_->ClearReports();
    player_->PlayMacro(id);
    EXPECT_TRUE(device_->Reports().empty());
}

TEST(MacroPlayerRealPause, StopCutsTheRealPauseShort)
{
    auto device = std::make_unique<platform::SimulatedVirtualHidDevice>();
    VHidev vhid(std::move(device));
    DataStore store;
    ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
    MacroData m;
    m.play_times = 1;
    const int id = store.AddMacroWithSettings(m);
    MacroRecordData e;
    e.macro_id = id;
    e.type = 2;
    e.value = 'A';
    e.delay_time = 60000;
    store.AddMacroEvent(e);
    MacroPlayer player(vhid, store);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        player.Stop();
    });
    player.PlayMacro(id);  // would take a minute without the stop
    stopper.join();
    SUCCEED();
}

} // namespace
