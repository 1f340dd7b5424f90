/*
 * Drives the macro recorder through a fake page and a clock the test sets by hand, then checks the
 * events and delays the page received. Parameterized cases cover which hook messages are recorded
 * and under which code, and how each delay mode fills the delays. Single tests cover starting,
 * stopping, appending to an existing list and adding non-keyboard input.
 */
#include "macros/MacroRecorder.h"

#include <gtest/gtest.h>

using keystead::macros::MacroRecorder;
using keystead::macros::RecordedEvent;
using keystead::macros::RecordedInput;
using keystead::macros::RecordingPage;
using keystead::macros::SteadyMilliseconds;

namespace {

using platform::KeyHookEvent;

// Logs each page call as a short string so tests can check their order, and keeps the event list
// that the recorder appends to and edits by index.
class FakePage : public RecordingPage {
public:
    int SelectedMacroId() const override { return selected; }
    int DelayMode() const override { return mode; }
    std::wstring FixedDelayText() const override { return fixedText; }
    void ShowRecordingButtons(bool recording) override { calls.push_back(recording ? "buttons:stop" : "buttons:start"); }
    void EnableEditing(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    void SetKeyCapture(bool on) override { calls.push_back(on ? "capture:on" : "capture:off"); }
    void SaveEventsAndRefresh() override { calls.push_back("save"); }
    int EventCount() const override { return static_cast<int>(events.size()); }
    void SetEventDelay(int index, int delay) override { events.at(static_cast<size_t>(index)).delay = delay; }
    void AppendEvent(const RecordedEvent& event) override { events.push_back(event); }

    int selected = 7;
    int mode = 1;
    std::wstring fixedText = L"10";
    std::vector<std::string> calls;
    std::vector<RecordedEvent> events;
};

// Only type and code are compared; PrintTo shows type 2 as down and any other type as up.
struct Recorded {
    int type;
    int code;
    bool operator==(const Recorded&) const = default;
};
void PrintTo(const Recorded& r, std::ostream* os) { *os << (r.type == 2 ? "down " : "up ") << r.code; }

// Up sets flag bit 0x80 by default. Scan code and flags are parameters so the keypad and
// extended-key cases can set them.
KeyHookEvent Down(uint32_t vk, uint32_t scan = 0, uint32_t flags = 0) { return {0x100, vk, scan, flags}; }
KeyHookEvent Up(uint32_t vk, uint32_t scan = 0, uint32_t flags = 0x80) { return {0x101, vk, scan, flags}; }

class RecorderTest : public ::testing::Test {
protected:
    // The recorder reads the time from m_now, so tests move the clock by assigning to it. m_page
    // and m_now are declared before m_recorder, so both are built before the recorder that uses
    // them.
    RecorderTest() : m_recorder(m_page, [this] { return m_now; }) { m_recorder.LoadIgnoredKeys(); }

    void Feed(const std::vector<KeyHookEvent>& events, int stepMs = 0)
    {
        for (const auto& e : events) {
            m_now += stepMs;
            EXPECT_NE(m_recorder.OnHookEvent(&e), 0);  // swallowed while recording
        }
    }
    std::vector<Recorded> Got() const
    {
        std::vector<Recorded> out;
        for (const auto& e : m_page.events)
            out.push_back({e.type, e.code});
        return out;
    }
    std::vector<int> Delays() const
    {
        std::vector<int> out;
        for (const auto& e : m_page.events)
            out.push_back(e.delay);
        return out;
    }

    FakePage m_page;
    int64_t m_now = 100000;
    MacroRecorder m_recorder;
};

struct RuleCase {
    const char* name;
    std::vector<KeyHookEvent> events;
    std::vector<Recorded> recorded;
};

class RuleTest : public RecorderTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, HookEventsAreRecordedByTheRules)
{
    m_recorder.StartRecording();
    Feed(GetParam().events);
    EXPECT_EQ(Got(), GetParam().recorded);
}

// Type 2 is a press and type 3 a release. Home (36) with scan code 71 becomes 103 unless flag 1 or
// flag 0x20 is set. Enter with flag 1 becomes 108. Generic modifiers 16, 17 and 18 become 160, 162
// and 164, so a generic Shift pressed after a left Shift counts as a repeat of the key already
// held.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTest,
    ::testing::Values(
        RuleCase{"AutoRepeatRecordedOnce", {Down('A'), Down('A'), Down('A'), Up('A')}, {{2, 'A'}, {3, 'A'}}},
        RuleCase{"SystemKeyMessages", {{0x104, 'X', 0, 0x20}, {0x105, 'X', 0, 0xA0}}, {{2, 'X'}, {3, 'X'}}},
        RuleCase{"Keypad7WithNumLockOff", {Down(36, 71), Up(36, 71)}, {{2, 103}, {3, 103}}},
        RuleCase{"KeypadDotAndZero", {Down(46, 83), Down(45, 82)}, {{2, 110}, {2, 96}}},
        RuleCase{"ExtendedHomeStaysHome", {Down(36, 71, 1), Up(36, 71, 0x81)}, {{2, 36}, {3, 36}}},
        RuleCase{"KeypadWithAltHeldIsNotConverted", {Down(36, 71, 0x20)}, {{2, 36}}},
        RuleCase{"KeypadEnter", {Down(13, 28, 1), Up(13, 28, 0x81)}, {{2, 108}, {3, 108}}},
        RuleCase{"MainEnter", {Down(13, 28, 0), Up(13, 28, 0x80)}, {{2, 13}, {3, 13}}},
        RuleCase{"VolumeBrowserAndLaunchKeysIgnored", {Down(175), Down(166), Down(180), Down(182), Down(183), Up(175)}, {}},
        RuleCase{"LaunchMediaRecorded", {Down(181), Up(181)}, {{2, 181}, {3, 181}}},
        RuleCase{"GenericModifiersBecomeLeftHand", {Down(16), Down(17), Down(18), Up(16)}, {{2, 160}, {2, 162}, {2, 164}, {3, 160}}},
        RuleCase{"GenericAndLeftShiftAreOneKey", {Down(160), Down(16), Up(16)}, {{2, 160}, {3, 160}}},
        RuleCase{"ZeroCodeNotRecorded", {Down(0), Up(0)}, {}},
        RuleCase{"ReleaseWithoutPressRecorded", {Up('B')}, {{3, 'B'}}},
        RuleCase{"OtherMessagesIgnored", {{0x102, 'A', 0, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTest, FixedNamesOfModifiersAndLaunchMedia)
{
    m_recorder.StartRecording();
    Feed({Down(16), Down(181)});
    ASSERT_EQ(m_page.events.size(), 2u);
    EXPECT_EQ(m_page.events[0].name, L"Shift");
    EXPECT_EQ(m_page.events[1].name, L"Multimedia");
}

struct DelayCase {
    const char* name;
    int mode;
    std::wstring fixedText;
    std::vector<int64_t> times;  // clock at each event (A down, A up, B down, B up, ...)
    std::vector<int> delays;
};

class DelayTest : public RecorderTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, DelaysFollowTheMode)
{
    const auto& c = GetParam();
    m_page.mode = c.mode;
    m_page.fixedText = c.fixedText;
    m_recorder.StartRecording();
    const uint32_t keys[] = {'A', 'B', 'C'};
    // Events alternate press and release of A, B, then C, so times[i] is the clock at the i-th
    // event.
    for (size_t i = 0; i < c.times.size(); ++i) {
        m_now = c.times[i];
        const uint32_t key = keys[i / 2];
        const KeyHookEvent e = i % 2 == 0 ? Down(key) : Up(key);
        m_recorder.OnHookEvent(&e);
    }
    EXPECT_EQ(Delays(), c.delays);
}

// Each delay is the gap to the next event, and the last delay stays 0: times 5000, 5300, 5340,
// 5400 give 300, 40, 60, 0. A gap over 31000 ms and a clock going back both give 31000. Mode 3
// uses the leading number of the text for all but the last event, so " 40ms" gives 40; a value of
// 0 leaves the delays at 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, DelayTest,
    ::testing::Values(
        DelayCase{"RecordedHold300", 1, L"", {5000, 5300}, {300, 0}},
        DelayCase{"RecordedThreeEvents", 1, L"", {5000, 5300, 5340, 5400}, {300, 40, 60, 0}},
        DelayCase{"RecordedSameMillisecondKeepsZero", 1, L"", {5000, 5000}, {0, 0}},
        DelayCase{"RecordedCappedAt31000", 1, L"", {5000, 40000}, {31000, 0}},
        DelayCase{"RecordedClockBackwards", 1, L"", {5000, 4000}, {31000, 0}},
        DelayCase{"NoDelays", 2, L"", {5000, 5300, 5400}, {0, 0, 0}},
        DelayCase{"Fixed25", 3, L"25", {5000, 5300, 5301, 9000}, {25, 25, 25, 0}},
        DelayCase{"FixedTextReadAsLeadingNumber", 3, L" 40ms", {5000, 5300}, {40, 0}},
        DelayCase{"FixedZeroLeavesDelays", 3, L"abc", {5000, 5300}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTest, StartWithoutSelectedMacroDoesNothing)
{
    m_page.selected = 0;
    m_recorder.StartRecording();
    EXPECT_EQ(m_recorder.CaptureMode(), MacroRecorder::kIdle);
    EXPECT_TRUE(m_page.calls.empty());
    Feed({Down('A')});
    EXPECT_TRUE(m_page.events.empty());
}

// Start shows the stop button, locks editing and turns capture on, in that order. Stop saves
// before it enables editing again.
TEST_F(RecorderTest, StartAndStopDriveThePage)
{
    m_page.mode = 2;
    m_recorder.StartRecording();
    EXPECT_EQ(m_recorder.CaptureMode(), MacroRecorder::kRecording);
    EXPECT_EQ(m_recorder.FixedDelay(), MacroRecorder::kDefaultFixedDelay);
    EXPECT_EQ(m_page.calls, (std::vector<std::string>{"buttons:stop", "disable", "capture:on"}));
    m_page.calls.clear();
    m_recorder.StopRecording();
    EXPECT_EQ(m_page.calls, (std::vector<std::string>{"buttons:start", "capture:off", "save", "enable"}));
    EXPECT_EQ(m_recorder.CaptureMode(), MacroRecorder::kIdle);
    EXPECT_EQ(m_recorder.OnHookEvent(nullptr), 0);
}

// A is still held when the first recording stops, so its next press is taken as a repeat and only
// its release is recorded. Q pressed between recordings adds nothing.
TEST_F(RecorderTest, RecordingAppendsAndKeyHeldAtStopIsRecordedAtItsReleaseNextTime)
{
    m_page.events.push_back({L"Z", 2, 'Z', 0});
    m_recorder.StartRecording();
    Feed({Down('A')}, 50);
    m_recorder.StopRecording();
    Feed({Down('Q')});  // not recording: swallowed by nobody's rules
    m_recorder.StartRecording();
    Feed({Down('A'), Up('A')}, 50);
    EXPECT_EQ(Got(), (std::vector<Recorded>{{2, 'Z'}, {2, 'A'}, {3, 'A'}}));
    // The first event of each recording measures no delay.
    EXPECT_EQ(Delays(), (std::vector<int>{0, 0, 0}));
}

// Mouse and other input are dropped; a keyboard press is appended with type 2.
TEST_F(RecorderTest, OnlyKeyboardInputIsAdded)
{
    m_recorder.StartRecording();
    m_recorder.AddRecordedEvent(RecordedInput::Mouse, true, 1, L"Left");
    m_recorder.AddRecordedEvent(RecordedInput::Other, true, 1, L"x");
    EXPECT_TRUE(m_page.events.empty());
    m_recorder.AddRecordedEvent(RecordedInput::Keyboard, true, 'K', L"K");
    EXPECT_EQ(Got(), (std::vector<Recorded>{{2, 'K'}}));
}

TEST(SteadyMillisecondsTest, AdvancesInMilliseconds)
{
    const int64_t a = SteadyMilliseconds();
    const int64_t b = SteadyMilliseconds();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

} // namespace
