#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Bytes.h"
#include "StackRig.h"
#include "device/FeatureCommands.h"
#include "device/Uploads.h"

using namespace keystead::device;
using devtest::StackRig;
using Pauses = std::vector<int>;
using Strings = std::vector<std::string>;

namespace {

struct RecordingUpdates : UpdateTaskRunner {
    DeviceLink* link = nullptr;
    std::vector<int> tasks;
    int firmware = 0;
    void RunUpdateTask(int task) override
    {
        tasks.push_back(task);
        if (task == Task::FirmwareCheck && link)
            firmware = ReadKeyboardFirmware(*link);
    }
};

struct RecordingPlayer : MacroPlayer {
    std::vector<int> played;
    void PlayMacro(int macroId) override { played.push_back(macroId); }
    void Stop() override {}
};

} // namespace

TEST(Worker, StartUpRunsTheUpdateCheckAndDetectionThenRefreshes)
{
    StackRig rig(201, 0, false);
    RecordingUpdates updates;
    updates.link = rig.link.get();
    RecordingPlayer player;
    rig.worker.SetUpdateTaskRunner(&updates);
    rig.worker.SetMacroPlayer(&player);
    rig.queues.PushTask(Task::SoftwareCheck);
    rig.queues.PushTask(Task::FirstDetection);
    rig.queues.PushPlay(9);

    rig.worker.Cycle(); // 12 runs without a keyboard; nothing is played without one
    EXPECT_EQ(updates.tasks, std::vector<int>({12}));
    EXPECT_TRUE(player.played.empty());
    rig.worker.Cycle(); // 1: detection queues 13 and 5, then the queued macro plays
    EXPECT_EQ(rig.host.calls, Strings({"reset states", "device 201=1", "popups", "text 60", "mode 0", "pages", "analyser"}));
    EXPECT_EQ(rig.queues.Tasks(), std::deque<int>({13, 5}));
    EXPECT_EQ(player.played, std::vector<int>({9}));
    EXPECT_EQ(rig.host.tasksDone, 0) << "tasks are still queued";
    rig.host.calls.clear();
    rig.RunQueued();
    EXPECT_EQ(updates.tasks, std::vector<int>({12, 13}));
    EXPECT_EQ(updates.firmware, 0x0105);
    EXPECT_EQ(rig.host.calls,
        Strings({"disable", "enable", "disable", "macros", "profiles", "key table", "lighting", "enable"}));
    EXPECT_EQ(rig.host.tasksDone, 1) << "once, when the last task has ended";

    // The first detection runs once per process.
    rig.host.calls.clear();
    rig.Run(Task::FirstDetection);
    EXPECT_TRUE(rig.host.calls.empty());
}

TEST(Worker, RefreshFollowsThePageFlags)
{
    struct Case {
        unsigned flags;
        Strings calls;
    };
    const Case cases[] = {
        {0x41, {"disable", "profiles", "key table", "enable"}},
        {0x02, {"disable", "macros", "enable"}},
        {0x04, {"disable", "lighting", "enable"}},
        {0x00, {"disable", "enable"}},
    };
    for (const Case& c : cases) {
        StackRig rig;
        rig.host.pageFlags = c.flags;
        rig.Run(Task::RefreshPages);
        EXPECT_EQ(rig.host.calls, c.calls);
    }
}

TEST(Worker, TasksWithoutAKeyboardAreDropped)
{
    struct Case {
        int task;
        Strings calls;
    };
    const Case cases[] = {
        {Task::UploadKeys, {"close wait"}}, {Task::UploadLighting, {"close wait"}}, {Task::UploadColours, {"close wait"}},
        {Task::FactoryReset, {"close wait"}}, {Task::RefreshPages, {}}, {Task::FirmwareCheck, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        StackRig rig(201, 0);
        rig.AddLight(5, 4, 3, 1, 0, 2, 0xFF);
        rig.keyboard->Detach(0);
        rig.Run(Task::DetectAfterRemoval);
        rig.Reset();
        RecordingPlayer player;
        rig.worker.SetMacroPlayer(&player);
        rig.queues.PushPlay(3);
        rig.Run(c.task);
        rig.keyboard->Attach(0); // back, but the task is gone
        rig.worker.Cycle();
        EXPECT_TRUE(rig.queues.TaskQueueEmpty());
        EXPECT_TRUE(rig.keyboard->Log().empty());
        EXPECT_EQ(rig.host.calls, c.calls);
        EXPECT_TRUE(player.played.empty()) << "macros play only while a keyboard is present";
    }
}

// Task 4 follows the window's load of the model picked in the device list: detection for the
// session's model runs again, whether or not a keyboard is present.
TEST(Worker, PickedModelIsDetectedAgain)
{
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        StackRig rig(100, 0, false);
        if (!present)
            rig.keyboard->Detach(0);
        rig.Run(Task::OtherModelPicked);
        EXPECT_EQ(rig.worker.Flags().keyboardConnected, present);
        EXPECT_EQ(rig.session.KeyboardConnected(), present);
        if (present) {
            EXPECT_EQ(rig.host.calls, Strings({"reset states", "device 100=1", "popups", "text 60", "mode 0", "pages"}));
            EXPECT_EQ(rig.queues.Tasks(), std::deque<int>({13, 5}));
        } else {
            EXPECT_EQ(rig.host.calls, Strings({"reset states", "popups", "text 61", "home"}));
            EXPECT_TRUE(rig.queues.TaskQueueEmpty());
        }
    }
}

TEST(Worker, ArrivalAndRemovalNotificationsRedetect)
{
    StackRig rig;
    auto watcher = rig.link->MakeWatcher();
    ASSERT_TRUE(watcher->Start(
        [&](platform::DeviceChange change, const std::string& identity) { rig.worker.OnDeviceChange(change, identity); }));

    rig.keyboard->Detach(0);
    EXPECT_EQ(rig.queues.Tasks(), std::deque<int>({3}));
    EXPECT_EQ(rig.worker.Flags().lastEvent.kind, 2);
    rig.RunQueued();
    EXPECT_FALSE(rig.worker.Flags().candidatesPresent);
    EXPECT_EQ(rig.host.calls, Strings({"reset states", "popups", "text 61", "home"}));
    EXPECT_EQ(rig.worker.ModeList()[0].state, 0);

    rig.host.calls.clear();
    rig.keyboard->Attach(0);
    EXPECT_EQ(rig.queues.Tasks(), std::deque<int>({2}));
    EXPECT_EQ(rig.worker.Flags().lastEvent.number, 201);
    rig.RunQueued();
    EXPECT_TRUE(rig.worker.Flags().keyboardConnected);
    EXPECT_EQ(rig.worker.ModeList()[0].state, 1);
    EXPECT_TRUE(rig.link->IsUsable());

    // Removal of an identity whose entry is not connected queues nothing.
    rig.keyboard->Attach(1);
    rig.keyboard->Detach(1);
    EXPECT_EQ(rig.queues.Tasks(), std::deque<int>({2}));
    watcher->Stop();
}

TEST(Worker, IdleCycleStreamsThePictureColours)
{
    struct Case {
        const char* name;
        std::function<void(StackRig&)> change;
        bool streams;
    };
    const Case cases[] = {
        {"music effect shown", [](StackRig&) {}, true},
        {"screen effect shown", [](StackRig& r) { r.host.lightFunc = 0x400; }, true},
        {"hidden window", [](StackRig& r) { r.session.SetWindowShown(false); }, false},
        {"another tab", [](StackRig& r) { r.session.SetCurrentTab(2); }, false},
        {"plain effect", [](StackRig& r) { r.host.lightFunc = 0x01; }, false},
        {"dark picture", [](StackRig& r) { r.host.picture = {{0x04, 1}, {0x05, 0}}; }, false},
        {"tasks queued",
            [](StackRig& r) {
                for (int i = 0; i < 3; ++i)
                    r.queues.PushTask(99); // a number no task has
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StackRig rig(100);
        rig.session.SetCurrentTab(3);
        rig.host.lightFunc = 0x200;
        rig.host.picture = {{0x04, 0x0000FF}, {0x05, 0x000001}, {0x2C, 0x00FF00}};
        c.change(rig);
        rig.worker.Cycle();
        rig.worker.Cycle(); // the same picture again: not streamed twice
        if (c.streams)
            rig.host.picture[2].colour = 0x00FF01;
        rig.worker.Cycle();
        const auto log = rig.keyboard->Log();
        if (!c.streams) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 13u) << "start once, then six chunks per cycle";
        EXPECT_EQ(devtest::Significant(log[0].bytes), "00 F0 F4 01");
        EXPECT_EQ(log[0].identity, "HID#VID_1209&PID_4B01&MI_02");
        EXPECT_EQ(log[1].identity, "HID#VID_1209&PID_4B01&MI_03");
        const auto state = rig.keyboard->State();
        EXPECT_EQ(state.streamFrames, 2);
        EXPECT_EQ(devtest::ToHex(std::span(state.colourStream).first(6)), "FF 00 00 01 00 00");
        EXPECT_EQ(devtest::ToHex(std::span(state.colourStream).last(3)), "01 FF 00");
        // 1 ms after the start report, and between any two chunks.
        EXPECT_EQ(rig.clock.Pauses(), Pauses(1, 1));
        for (std::size_t i = 1; i < log.size(); ++i)
            EXPECT_EQ(log[i].micros - log[i - 1].micros, 1000) << "report " << i;
    }
    // Family B and connection modes other than 0 never stream.
    for (const auto& [type, mode] : {std::pair{201, 0}, std::pair{100, 1}}) {
        StackRig rig(type, mode);
        rig.session.SetCurrentTab(3);
        rig.host.lightFunc = 0x200;
        rig.host.picture = {{0x04, 0x0000FF}};
        rig.worker.Cycle();
        EXPECT_TRUE(rig.keyboard->Log().empty());
    }
}

// A frame counts as sent only once all its reports went out: one whose writes failed goes
// again while the picture stays the same. An unchanged picture goes again once a second, so a
// keyboard that lost a frame shows the right colours soon.
TEST(Worker, ColourStreamResendsFailedAndStaleFrames)
{
    StackRig rig(100);
    rig.session.SetCurrentTab(3);
    rig.host.lightFunc = 0x200;
    rig.host.picture = {{0x04, 0x0000FF}, {0x05, 0x000001}};
    const auto frames = [&] { return rig.keyboard->State().streamFrames; };
    rig.worker.Cycle();
    ASSERT_EQ(frames(), 1);

    rig.host.picture[0].colour = 0x00FF00;
    rig.keyboard->SetFault([](char kind, auto) { return kind == 'O'; });
    rig.worker.Cycle(); // every write of the new frame fails
    rig.keyboard->SetFault(nullptr);
    EXPECT_EQ(frames(), 1);
    rig.worker.Cycle();
    EXPECT_EQ(frames(), 2) << "the failed frame was never sent again";
    const auto state = rig.keyboard->State();
    EXPECT_EQ(devtest::ToHex(std::span(state.colourStream).first(3)), "00 FF 00");
    rig.worker.Cycle();
    EXPECT_EQ(frames(), 2) << "a sent, unchanged frame went again at once";

    rig.clock.AdvanceMicros(1'000'000);
    rig.worker.Cycle();
    EXPECT_EQ(frames(), 3) << "an unchanged frame was not sent again within a second";
    rig.worker.Cycle();
    EXPECT_EQ(frames(), 3);
}

// A keyboard pulled out after any number of reports ends each sequence cleanly: no report
// after it left, no pause beyond the one in progress and the task's own, and the next
// detection finds it again once it is back.
TEST(Worker, UnplugInTheMiddleOfEverySequence)
{
    struct Case {
        const char* name;
        int type;
        int mode;
        int task;
    };
    const Case cases[] = {
        {"family A keys", 100, 0, Task::UploadKeys}, {"family B keys", 201, 0, Task::UploadKeys},
        {"family A lighting", 100, 0, Task::UploadLighting}, {"family B lighting", 201, 1, Task::UploadLighting},
        {"custom colours", 100, 0, Task::UploadColours}, {"family A reset", 100, 0, Task::FactoryReset},
        {"family B reset", 201, 0, Task::FactoryReset}, {"framed reset", 201, 1, Task::FactoryReset},
        {"firmware", 201, 0, Task::FirmwareCheck},
    };
    for (const Case& c : cases) {
        for (int after = 0;; ++after) {
            SCOPED_TRACE(std::string(c.name) + ", unplugged after " + std::to_string(after));
            StackRig rig(c.type, c.mode);
            RecordingUpdates updates;
            updates.link = rig.link.get();
            rig.worker.SetUpdateTaskRunner(&updates);
            const int macro = rig.AddMacro(L"M", 1, std::vector<std::pair<int, int>>(25, {65, 20}));
            rig.Assign(0x04, 3, macro);
            rig.Assign(0x05, 7, 13);
            rig.Assign(0x06, 2, 0x29);
            rig.AddLight(5, 4, 3, 1, 0, 2, 0xFF);
            rig.store.SaveKeyLights({{0, 1, 128, 0x04, 0x332211}});
            std::int64_t unpluggedAt = -1;
            const int listener = rig.keyboard->AddListener([&](bool arrival, const std::string&) {
                if (!arrival && unpluggedAt < 0)
                    unpluggedAt = rig.clock.NowMicros();
            });
            rig.keyboard->DetachAfter(after);
            rig.Run(c.task);
            rig.keyboard->RemoveListener(listener);
            EXPECT_TRUE(rig.queues.TaskQueueEmpty());
            if (unpluggedAt < 0)
                break; // the whole sequence went out before the keyboard would have left
            EXPECT_EQ(rig.keyboard->Log().size(), static_cast<std::size_t>(after));
            EXPECT_LE(rig.clock.NowMicros() - unpluggedAt, 200'000) << "no pauses after the keyboard left";
            EXPECT_FALSE(rig.link->IsUsable());

            rig.keyboard->Attach(c.mode);
            rig.Run(Task::DetectAfterArrival);
            EXPECT_TRUE(rig.worker.Flags().keyboardConnected);
            EXPECT_TRUE(rig.link->IsUsable());
            EXPECT_TRUE(rig.link->SendFeatureNow(BuildReadFirmware()));
        }
    }
}

TEST(Worker, ThreadCyclesEvery16msUntilStopped)
{
    struct Counter : CThreadBasic {
        using CThreadBasic::CThreadBasic;
        ~Counter() override { Stop(); }
        std::atomic<int> cycles{0};
        void Cycle() override { ++cycles; }
    };
    platform::ManualClock clock;
    Counter counter(clock);
    counter.Start();
    counter.Start(); // already running: nothing
    for (int spins = 0; counter.cycles < 5 && spins < 1'000'000; ++spins)
        std::this_thread::yield();
    counter.Stop();
    EXPECT_FALSE(counter.IsRunning());
    const int cycles = counter.cycles;
    EXPECT_GE(cycles, 5);
    const Pauses pauses = clock.Pauses();
    EXPECT_TRUE(std::all_of(pauses.begin(), pauses.end(), [](int p) { return p == 16; }));
    EXPECT_EQ(counter.Period(), 16);
    EXPECT_EQ(counter.cycles, cycles) << "no cycle after Stop";
}

TEST(Worker, ColourStreamKeepsSixtyFramesASecond)
{
    // The worker thread on the manual clock: each cycle's six 1 ms chunk pauses advance the
    // time, and the thread sleeps until its next deadline. A picture that changes every cycle
    // reaches the keyboard 60 times a simulated second.
    struct ChangingHost : devtest::RecordingHost {
        std::uint32_t next = 0x10;
        std::vector<keystead::device::KeyColour> PictureKeyColours() override
        {
            return {{0x04, 0x0000FF}, {0x05, next++}};
        }
    };
    StackRig rig(100);
    ChangingHost host;
    host.positions = rig.host.positions;
    host.lightFunc = 0x200;
    rig.session.SetCurrentTab(3);
    DeviceWorker worker(rig.queues, *rig.link, rig.store, host, rig.session, rig.clock);
    worker.RunDetection();
    const std::int64_t start = rig.clock.NowMicros();
    worker.Start();
    while (rig.keyboard->State().streamFrames < 120)
        std::this_thread::yield();
    worker.Stop();
    const int frames = rig.keyboard->State().streamFrames;
    const double seconds = double(rig.clock.NowMicros() - start) / 1e6;
    EXPECT_NEAR(frames / seconds, 60.0, 1.0);
    // The pacing on the manual clock: within a frame the chunks go 1 ms apart, no more; a
    // frame's first chunk goes at once when its cycle starts (the last frame's chunks are a
    // cycle behind), so the frames follow the worker's grid.
    const auto log = rig.keyboard->Log();
    ASSERT_GE(log.size(), 1 + 6 * 120u);
    for (std::size_t frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::size_t first = 1 + 6 * frame;
        for (std::size_t i = first + 1; i < first + 6; ++i)
            EXPECT_EQ(log[i].micros - log[i - 1].micros, 1000);
        if (frame > 1) // the first frame's chunks waited 1 ms after the start report
            EXPECT_EQ(log[first].micros - log[first - 6].micros, CThreadBasic::kCycleMicros);
    }
}

// With nothing to do the thread waits for a wake instead of keeping its 60-a-second grid: the
// manual clock, which the grid's sleeps move, stands still; a wake runs one cycle at once, and
// once work is left the grid resumes.
TEST(Worker, IdleThreadWaitsUntilWoken)
{
    struct Sometimes : CThreadBasic {
        using CThreadBasic::CThreadBasic;
        ~Sometimes() override { Stop(); }
        std::atomic<int> cycles{0};
        std::atomic<int> asked{0};
        std::atomic<bool> idle{true};
        void Cycle() override { ++cycles; }
        bool Idle() override
        {
            ++asked;
            return idle;
        }
    };
    const auto waitFor = [](auto done) {
        for (int spins = 0; !done() && spins < 10'000'000; ++spins)
            std::this_thread::yield();
        return done();
    };
    platform::ManualClock clock;
    Sometimes thread(clock);
    thread.Start();
    ASSERT_TRUE(waitFor([&] { return thread.asked == 1; }));
    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return thread.asked == 2; }));
    EXPECT_EQ(thread.cycles, 2) << "one cycle per wake";
    EXPECT_EQ(clock.NowMicros(), 0) << "no grid while idle";

    thread.idle = false;
    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return thread.cycles >= 6; }));
    thread.Stop();
    EXPECT_GE(clock.NowMicros(), 3 * CThreadBasic::kCycleMicros) << "the grid resumed";

    // Stop ends a wait as well.
    thread.idle = true;
    thread.Start();
    const int before = thread.asked;
    ASSERT_TRUE(waitFor([&] { return thread.asked > before; }));
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Worker, IdleWhenNothingIsQueuedOrStreamed)
{
    struct Case {
        const char* name;
        std::function<void(StackRig&)> change;
        bool idle;
    };
    const Case cases[] = {
        {"nothing to do", [](StackRig&) {}, true},
        {"task queued", [](StackRig& r) { r.queues.PushTask(Task::RefreshPages); }, false},
        {"macro queued", [](StackRig& r) { r.queues.PushPlay(3); }, false},
        {"music shown", [](StackRig& r) { r.host.lightFunc = 0x200; }, false},
        {"screen shown", [](StackRig& r) { r.host.lightFunc = 0x400; }, false},
        {"music on a hidden window", [](StackRig& r) { r.host.lightFunc = 0x200; r.session.SetWindowShown(false); }, true},
        {"music on another tab", [](StackRig& r) { r.host.lightFunc = 0x200; r.session.SetCurrentTab(1); }, true},
        {"music on a model that animates it", [](StackRig& r) { r.host.lightFunc = 0x200; r.session.SetDeviceType(201); }, true},
        {"music without a keyboard",
            [](StackRig& r) {
                r.host.lightFunc = 0x200;
                r.keyboard->Detach(0);
                r.Run(Task::DetectAfterRemoval);
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StackRig rig(100);
        rig.session.SetCurrentTab(3);
        c.change(rig);
        EXPECT_EQ(rig.worker.Idle(), c.idle);
    }
}

// The worker thread, waiting with nothing to do, runs a task pushed to its queue and streams
// once it is woken with music in view.
TEST(Worker, WaitingWorkerWakesForATaskAndForTheStream)
{
    struct CountingHost : devtest::RecordingHost {
        std::atomic<int> effectAsks{0};
        std::atomic<int> effect{0};
        int CurrentLightConfigFunc() override
        {
            ++effectAsks;
            return effect;
        }
    };
    StackRig rig(100);
    CountingHost host;
    host.positions = rig.host.positions;
    host.picture = {{0x04, 0x0000FF}};
    rig.session.SetCurrentTab(3);
    DeviceWorker worker(rig.queues, *rig.link, rig.store, host, rig.session, rig.clock);
    worker.SetModeList(rig.worker.ModeList());
    worker.RunDetection();
    ASSERT_TRUE(worker.Flags().keyboardConnected);
    rig.queues.PopTask();
    rig.queues.PopTask(); // the firmware check and page refresh detection queued
    const auto waitFor = [](auto done) {
        for (int spins = 0; !done() && spins < 20'000'000; ++spins)
            std::this_thread::yield();
        return done();
    };
    worker.Start();
    ASSERT_TRUE(waitFor([&] { return host.effectAsks >= 2; })) << "the cycle and its idle check";
    rig.store.SaveKeyLights({{0, 1, 128, 0x04, 0x332211}});
    rig.queues.PushTask(Task::UploadColours);
    ASSERT_TRUE(waitFor([&] { return !rig.keyboard->Log().empty(); }));

    host.effect = 0x200;
    worker.Wake();
    ASSERT_TRUE(waitFor([&] { return rig.keyboard->State().streamFrames >= 1; }));
    worker.Stop();
}
