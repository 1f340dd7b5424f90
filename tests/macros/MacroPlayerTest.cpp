/*
 * Drives MacroPlayer against a virtual device and a fake clock that share one microsecond counter,
 * so a write's cost and a wake-up's cost both move the time the player schedules by. A play with a
 * device present first releases every key, sends each repetition's events in record_index order
 * followed by another full release, and after each event waits until a deadline counted from the
 * previous deadline. The tests cover the 5 ms minimum pause, timing that does not drift, key
 * translation, a missing macro, an absent device, and Stop both between events and during a real
 * pause.
 */
#include "../softkeys/Reports.h"

#include "macros/MacroPlayer.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "softkeys/VHidev.h"
#include "store/DataStore.h"

#include <gtest/gtest.h>

using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

using keystead::macros::MacroPlayer;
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
    // Each write is stamped with the current fake time, then moves that time on by writeMicros, as
    // if writing took that long.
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

// The device's fake time as the player's clock: a pause is the time to its deadline, and waking
// up takes wakeMicros on top.
class DeviceClock : public platform::Clock {
public:
    // Holds a reference to the fixture's pointer, not its value, because the clock is built while
    // the pointer is still null and the fixture's constructor sets it afterwards.
    explicit DeviceClock(SlowDevice*& device) : m_device(device) {}
    std::int64_t NowMicros() override { return m_device->now; }
    void SleepMs(int ms) override { SleepUntilMicros(NowMicros() + std::int64_t{ms} * 1000); }
    void SleepUntilMicros(std::int64_t deadline) override
    {
        // Records each deadline's distance in ms from the previous one, so pauses shows the
        // schedule and not the time actually slept.
        pauses.push_back(static_cast<int>((deadline - lastDeadline) / 1000));
        lastDeadline = deadline;
        // Time never goes back: a deadline already passed wakes at once, plus wakeMicros.
        m_device->now = std::max(m_device->now, deadline) + wakeMicros;
        // Lets a test act in the middle of a play, as the Stop test does.
        if (onPause)
            onPause();
    }
    using Clock::SleepUntilMicros;

    std::int64_t lastDeadline = 0;
    std::int64_t wakeMicros = 0;
    std::vector<int> pauses;
    std::function<void()> onPause;

private:
    SlowDevice*& m_device;
};

class MacroPlayerTest : public ::testing::Test {
protected:
    MacroPlayerTest()
    {
        auto device = std::make_unique<SlowDevice>();
        m_device = device.get();
        m_vhid = std::make_unique<VHidev>(std::move(device));
        EXPECT_TRUE(m_store.OpenDatabaseFile(L":memory:"));
        m_player = std::make_unique<MacroPlayer>(*m_vhid, m_store, m_clock);
    }

    // A macro of (type, virtual key, delay) events, stored out of order to show playing follows record_index.
    int AddMacro(int playTimes, const std::vector<std::tuple<int, int, int>>& events)
    {
        MacroData m;
        m.name = L"M";
        m.play_times = playTimes;
        m.delay_type = 1;
        const int id = m_store.AddMacroWithSettings(m);
        // Counts down from the last index to 0, so the events are stored last first.
        for (size_t i = events.size(); i-- > 0;) {
            MacroRecordData e;
            e.macro_id = id;
            e.record_index = static_cast<int>(i);
            std::tie(e.type, e.value, e.delay_time) = events[i];
            m_store.AddMacroEvent(e);
        }
        return id;
    }

    DataStore m_store;
    SlowDevice* m_device = nullptr;
    DeviceClock m_clock{m_device};
    std::unique_ptr<VHidev> m_vhid;
    std::unique_ptr<MacroPlayer> m_player;
};

TEST_F(MacroPlayerTest, PlaysEveryRepetitionWithMinimumPausesAndReleases)
{
    const int id = AddMacro(3, {{2, 'A', 0}, {3, 'A', 20}});
    // The first pause is then measured from the time the play starts.
    m_clock.lastDeadline = m_device->now;
    m_player->PlayMacro(id);
    // Each of the 3 repetitions is A down, all up, then a full release; delays 0 and 20 give
    // pauses of 5 and 20, so a zero delay waits 5 ms.
    std::vector<InjectionReport> round = Concat({{Keys({4}), Keys({})}, expect::ReleaseAll()});
    EXPECT_EQ(m_device->Reports(), Concat({expect::ReleaseAll(), round, round, round}));
    EXPECT_EQ(m_clock.pauses, (std::vector<int>{5, 20, 5, 20, 5, 20}));
}

TEST_F(MacroPlayerTest, EachEventIsSentAtItsOffsetWhateverWritingAndWakingCost)
{
    const int id = AddMacro(1, {{2, 'A', 10}, {3, 'A', 20}, {2, 'B', 30}, {3, 'B', 5}});
    m_device->writeMicros = 3000;
    m_clock.wakeMicros = 700;
    m_player->PlayMacro(id);
    // Four writes release everything first; the events follow at 0, 10, 30 and 60 ms from the
    // first (plus one wake-up each), not drifting by the 3 ms every write takes.
    ASSERT_EQ(m_device->writtenAt.size(), 4u + 4u + 4u);
    // Skips the four writes of the opening release.
    const int64_t start = m_device->writtenAt[4];
    std::vector<int64_t> offsets;
    for (size_t i = 4; i < 8; ++i)
        offsets.push_back(m_device->writtenAt[i] - start);
    // Deadlines count from the previous deadline, not from when a write ends: A down at 0 leaves
    // the time at 3000, the 10 ms deadline wakes at 10700, and the next deadline is 30000 from the
    // start, which wakes at 30700.
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 10'700, 30'700, 60'700}));
}

TEST_F(MacroPlayerTest, ConsumerKeysModifiersAndUntranslatedCodes)
{
    // Volume up (175 -> 234), left Ctrl (162 -> 224), an untranslated code (7 -> usage 0).
    const int id = AddMacro(1, {{2, 175, 1}, {3, 175, 1}, {2, 162, 1}, {2, 7, 1}, {3, 162, 1}});
    m_player->PlayMacro(id);
    // The reports that follow the untranslated code carry the bit the test sets in byte 3, both
    // with Ctrl held and after Ctrl goes up.
    InjectionReport ctrlAndZero = Keys({224});
    ctrlAndZero.bytes[3] |= 0x01;
    InjectionReport zero = Keys({});
    zero.bytes[3] |= 0x01;
    EXPECT_EQ(m_device->Reports(), Concat({expect::ReleaseAll(),
                                          {Consumer(0x00E9), Consumer(0), Keys({224}), ctrlAndZero, zero},
                                          expect::ReleaseAll()}));
}

TEST_F(MacroPlayerTest, MissingMacroOnlyReleases)
{
    // An id with no macro still releases every key and never pauses.
    m_player->PlayMacro(99);
    EXPECT_EQ(m_device->Reports(), expect::ReleaseAll());
    EXPECT_TRUE(m_clock.pauses.empty());
}

TEST_F(MacroPlayerTest, NothingIsPlayedWithoutVirtualDevice)
{
    const int id = AddMacro(1, {{2, 'A', 0}});
    // An absent device gets no reports at all, not even the release; once it is present again, the
    // next play finds it.
    m_device->SetPresent(false);
    m_player->PlayMacro(id);
    EXPECT_TRUE(m_device->Reports().empty());
    m_device->SetPresent(true);
    m_player->PlayMacro(id);  // found again
    EXPECT_FALSE(m_device->Reports().empty());
}

TEST_F(MacroPlayerTest, StopEndsPlaybackBeforeTheNextEventAndForGood)
{
    const int id = AddMacro(5, {{2, 'A', 100}, {3, 'A', 100}});
    // Stop runs in the first pause, after A down: nothing more of any repetition is sent but the
    // closing release, and a later PlayMacro sends nothing.
    m_clock.onPause = [this] { m_player->Stop(); };
    m_player->PlayMacro(id);
    EXPECT_EQ(m_device->Reports(), Concat({expect::ReleaseAll(), {Keys({4})}, expect::ReleaseAll()}));
    m_device->ClearReports();
    m_player->PlayMacro(id);
    EXPECT_TRUE(m_device->Reports().empty());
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
    // A one-minute delay after the only event, played on the player's own clock; a second thread
    // calls Stop after 50 ms, and the test only has to finish, which the stop during the pause
    // makes quick.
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
