#include "FakeEvdev.h"

#include "platform/input/EvdevFilterDevice.h"
#include "platform/process/ProcessSignals.h"

#include <atomic>
#include <future>

namespace {

using platform::FilterKeyEvent;

constexpr uint16_t kF1 = KEY_F1;       // held back: usage 0x3A
constexpr uint16_t kF2 = KEY_F2;       // usage 0x3B
constexpr const char* kBoard = "/fake/event3";

class EvdevFilterTest : public ::testing::Test {
protected:
    EvdevFilterTest()
    {
        auto io = std::make_unique<FakeEvdevIo>();
        m_io = io.get();
        m_io->Plug(kBoard);
        m_filter = std::make_unique<platform::EvdevFilterDevice>(std::vector<platform::UsbId>{{0x1209, 0x4B01}},
                                                               std::move(io));
        EXPECT_TRUE(m_filter->Open());
    }
    ~EvdevFilterTest() override { m_filter->Close(); }

    // The device controls of a key table change: zero table, the table, then both controls.
    void Refresh(std::initializer_list<uint16_t> usages)
    {
        std::vector<uint8_t> zero(platform::kZeroKeyTableBytes, 0);
        ASSERT_TRUE(m_filter->DeviceControl(platform::kFilterSetKeyTable, zero, {}));
        platform::KeyTable table;
        size_t n = 0;
        for (uint16_t usage : usages)
            table.entries[n++] = platform::KeyTableEntry::ForCode(usage);
        ASSERT_TRUE(m_filter->DeviceControl(platform::kFilterSetKeyTable, table.Bytes(), {}));
        ASSERT_TRUE(m_filter->DeviceControl(platform::kFilterTableLoaded, {}, {}));
        ASSERT_TRUE(m_filter->DeviceControl(platform::kFilterTableApplied, {}, {}));
    }

    bool Grabbed(const char* path = kBoard) { return m_io->State(path).grabbed; }

    // The next key event the filter reports, or nothing within the limit.
    std::optional<std::pair<uint16_t, bool>> NextEvent(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        auto waiter = std::async(std::launch::async, [this] {
            FilterKeyEvent ev;
            const bool got = m_filter->DeviceControl(platform::kFilterWaitKeyEvent, {}, ev.bytes);
            return got ? std::optional(std::pair(ev.Code(), ev.Pressed())) : std::nullopt;
        });
        if (waiter.wait_for(limit) != std::future_status::ready) {
            m_filter->CancelPendingIo();
            waiter.wait();
            m_filter->ResetCancel();
            return std::nullopt;
        }
        return waiter.get();
    }

    // Waits until the mirror has received the given key values (code -> last value).
    bool MirrorGets(std::map<uint16_t, int> expected, const char* path = kBoard)
    {
        std::map<uint16_t, int> seen;
        return WaitFor([&] {
            for (const auto& [code, value] : m_io->MirrorKeys(path))
                seen[code] = value;
            return std::all_of(expected.begin(), expected.end(), [&](const auto& e) {
                const auto it = seen.find(e.first);
                return it != seen.end() && it->second == e.second;
            });
        });
    }

    // F1 held back and Shift passed on, both held down.
    void HoldShiftAndF1()
    {
        Refresh({0x3A});
        ASSERT_TRUE(WaitFor([&] { return Grabbed(); }));
        m_io->Key(kBoard, KEY_LEFTSHIFT, 1);
        m_io->Key(kBoard, kF1, 1);
        ASSERT_EQ(NextEvent(), std::optional(std::pair<uint16_t, bool>(0x3A, true)));
        ASSERT_TRUE(MirrorGets({{KEY_LEFTSHIFT, 1}}));
    }

    FakeEvdevIo* m_io = nullptr;
    std::unique_ptr<platform::EvdevFilterDevice> m_filter;
};

using Event = std::optional<std::pair<uint16_t, bool>>;
Event Press(uint16_t usage) { return std::pair(usage, true); }
Event Release(uint16_t usage) { return std::pair(usage, false); }

TEST_F(EvdevFilterTest, GrabAndMirrorStayAcrossTableChangesWhileAKeyIsHeld)
{
    Refresh({0x3A});
    ASSERT_TRUE(WaitFor([&] { return Grabbed(); }));
    m_io->Key(kBoard, KEY_LEFTCTRL, 1);
    ASSERT_TRUE(MirrorGets({{KEY_LEFTCTRL, 1}}));

    Refresh({0x3A, 0x3B});  // a page change while Ctrl is held
    const auto state = m_io->State(kBoard);
    EXPECT_TRUE(state.grabbed);
    EXPECT_EQ(state.ungrabs, 0);
    EXPECT_EQ(state.mirrorsMade, 1);
    EXPECT_FALSE(state.mirrorDestroyed);
    // Ctrl+F2 is the remapped key, not the desktop's; Ctrl's own repeats are the mirror's.
    m_io->Key(kBoard, KEY_LEFTCTRL, 2);
    m_io->Key(kBoard, kF2, 1);
    EXPECT_EQ(NextEvent(), Press(0x3B));
    EXPECT_EQ(m_io->MirrorKeys(kBoard).count(KEY_LEFTCTRL), 0u);
    m_io->Key(kBoard, kF2, 0);
    EXPECT_EQ(NextEvent(), Release(0x3B));
    m_io->Key(kBoard, KEY_LEFTCTRL, 0);
    EXPECT_TRUE(MirrorGets({{KEY_LEFTCTRL, 0}}));

    // Only an empty table gives the keyboard back.
    Refresh({});
    EXPECT_FALSE(Grabbed());
    EXPECT_TRUE(m_io->State(kBoard).mirrorDestroyed);
}

TEST_F(EvdevFilterTest, LostEventsAreFollowedByReleasesOfWhatIsNoLongerDown)
{
    ASSERT_NO_FATAL_FAILURE(HoldShiftAndF1());

    // Both releases are lost; what the lost report still carried is dropped as well.
    m_io->LoseEvents(kBoard, {{KEY_LEFTSHIFT, false}, {kF1, false}}, {{{}, EV_KEY, KEY_A, 1}});
    EXPECT_EQ(NextEvent(), Release(0x3A));
    EXPECT_TRUE(MirrorGets({{KEY_LEFTSHIFT, 0}}));
    EXPECT_EQ(m_io->MirrorKeys(kBoard).count(KEY_A), 0u);
}

TEST_F(EvdevFilterTest, UnplugReleasesHeldKeysAndAReturningKeyboardIsTakenByItself)
{
    Refresh({0x3A});
    ASSERT_TRUE(WaitFor([&] { return Grabbed(); }));
    m_io->Key(kBoard, kF1, 1);
    EXPECT_EQ(NextEvent(), Press(0x3A));

    m_io->Unplug(kBoard);
    EXPECT_EQ(NextEvent(), Release(0x3A));
    EXPECT_TRUE(WaitFor([&] { return m_io->State(kBoard).mirrorDestroyed; }));

    m_io->Plug("/fake/event7");  // back, under another node; no table change
    ASSERT_TRUE(WaitFor([&] { return Grabbed("/fake/event7"); }));
    m_io->Key("/fake/event7", kF1, 1);
    EXPECT_EQ(NextEvent(), Press(0x3A));
}

// Registered like the program's own release actions, to see that the chord runs them.
std::atomic<int> g_emergencyRuns{0};
void CountEmergency(void*) noexcept
{
    ++g_emergencyRuns;
}

TEST_F(EvdevFilterTest, PanicChordLetsGoOfEverythingUntilTheNextTable)
{
    ASSERT_TRUE(platform::AddEmergencyAction(&CountEmergency, this));
    g_emergencyRuns = 0;
    Refresh({0x3A});
    ASSERT_TRUE(WaitFor([&] { return Grabbed(); }));
    m_io->Key(kBoard, kF1, 1);
    EXPECT_EQ(NextEvent(), Press(0x3A));
    for (uint16_t code : {KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_BACKSPACE})
        m_io->Key(kBoard, code, 1);
    ASSERT_TRUE(MirrorGets({{KEY_LEFTCTRL, 1}, {KEY_RIGHTCTRL, 1}, {KEY_BACKSPACE, 1}}));
    m_io->Key(kBoard, KEY_ESC, 1);

    EXPECT_EQ(NextEvent(), Release(0x3A));
    EXPECT_TRUE(WaitFor([&] { return !Grabbed(); }));
    EXPECT_EQ(g_emergencyRuns.load(), 1);
    EXPECT_TRUE(MirrorGets({{KEY_LEFTCTRL, 0}, {KEY_RIGHTCTRL, 0}, {KEY_BACKSPACE, 0}}));
    platform::RemoveEmergencyAction(&CountEmergency, this);

    // Keys up again: the keyboard stays with the system ...
    for (uint16_t code : {KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_BACKSPACE, KEY_ESC, KEY_F1})
        m_io->Key(kBoard, code, 0);
    m_io->Key(kBoard, kF1, 1);
    EXPECT_EQ(NextEvent(std::chrono::milliseconds(300)), std::nullopt);
    EXPECT_FALSE(Grabbed());
    m_io->Key(kBoard, kF1, 0);
    // ... until the program sends a table again.
    Refresh({0x3A});
    EXPECT_TRUE(WaitFor([&] { return Grabbed(); }));
}

TEST_F(EvdevFilterTest, TerminalStopLetsGoAndContinueTakesTheKeyboardBack)
{
    ASSERT_NO_FATAL_FAILURE(HoldShiftAndF1());

    m_filter->SuspendForStop();  // what the SIGTSTP handler does
    EXPECT_FALSE(Grabbed());
    EXPECT_TRUE(MirrorGets({{KEY_LEFTSHIFT, 0}}));

    // Meanwhile both keys come up (the events go to the system, not to the stopped program).
    m_io->LoseEvents(kBoard, {{KEY_LEFTSHIFT, false}, {kF1, false}});
    m_filter->ResumeAfterStop();  // after SIGCONT
    EXPECT_EQ(NextEvent(), Release(0x3A));
    EXPECT_TRUE(WaitFor([&] { return Grabbed() && m_io->State(kBoard).grabs == 2; }));
}

} // namespace
