/*
 * Builds the full device stack on a simulated keyboard for worker tests: an in-memory DataStore, a
 * DeviceWorker wired to the rig's link, queues, session and manual clock, and a RecordingHost in
 * place of the main window. RecordingHost turns each host callback into a short string in calls,
 * and answers queries from fields the test sets. StackRig's constructor seeds the store, session
 * and key positions and registers the typical keyboard's three modes, handing them to the worker
 * as its mode list. It then attaches one mode, optionally runs first detection to completion, and
 * clears the logs. Helpers push tasks, collect reports and write macros, key assignments and
 * lighting rows.
 */
#pragma once
#include <string>
#include <vector>

#include "SimRig.h"
#include "device/Worker.h"
#include "store/DataStore.h"

// The whole device stack on a simulated keyboard: store, link, worker and a recording main
// window, all on one manual clock.
namespace devtest {

struct RecordingHost : keystead::device::WorkerHost {
    std::vector<std::string> calls;
    keystead::device::KeyIndexMap positions;
    // Returned unchanged by PageFlags; tests may overwrite it.
    unsigned pageFlags = 0x07;
    int lightMode = 0;
    int lightFunc = 0;
    int lightOption = 0;
    std::vector<keystead::device::KeyColour> picture;

    void Record(std::string call) { calls.push_back(std::move(call)); }
    void ResetAllDeviceStates() override { Record("reset states"); }
    void SetDeviceState(int type, int state) override
    {
        Record("device " + std::to_string(type) + "=" + std::to_string(state));
    }
    void CloseOwnPopups() override { Record("popups"); }
    void SetStatusText(int text) override { Record("text " + std::to_string(text)); }
    void ApplyConnectionMode(int mode) override { Record("mode " + std::to_string(mode)); }
    void ShowDevicePages(bool show) override { Record(show ? "pages" : "home"); }
    keystead::device::KeyIndexMap KeyPositions() override { return positions; }
    unsigned PageFlags() override { return pageFlags; }
    void EnableMainWindow(bool enable) override { Record(enable ? "enable" : "disable"); }
    void CloseWaitDialog() override { Record("close wait"); }
    void ReloadPage(int page) override
    {
        namespace Page = keystead::base::PageIndex;
        // Macros, Keys and Lighting map to "macros", "profiles" and "lighting"; any other page
        // records "page".
        Record(page == Page::Macros ? "macros" : page == Page::Keys ? "profiles" : page == Page::Lighting ? "lighting" : "page");
    }
    void RefreshKeyTable() override { Record("key table"); }
    void StartMusicAnalyser() override { Record("analyser"); }
    // Counted rather than recorded, so calls stays free of it.
    void TasksDone() override { ++tasksDone; }
    int tasksDone = 0;
    int CurrentLightMode() override { return lightMode; }
    int CurrentLightConfigFunc() override { return lightFunc; }
    int CurrentLightOption() override { return lightOption; }
    std::vector<keystead::device::KeyColour> PictureKeyColours() override { return picture; }
};

struct StackRig : SimRig {
    keystead::store::DataStore store;
    keystead::device::WorkerQueues queues;
    RecordingHost host;
    keystead::base::SessionState session;
    // Members are initialised in declaration order, after the SimRig base, so the store, queues,
    // host, session and link are all built before the worker takes references to them.
    keystead::device::DeviceWorker worker{queues, *link, store, host, session, clock};
    std::shared_ptr<platform::SimulatedKeyboard> keyboard;

    // A keyboard of the given type, plugged in with `mode`, detected by task 1.
    explicit StackRig(int deviceType = 201, int mode = 0, bool detect = true)
    {
        store.OpenDatabaseFile(L":memory:");
        session.SetProfileId(1);
        session.SetDeviceType(deviceType);
        // Usages 4 (A) to 29 (Z) sit at positions 0 to 25; the space bar (0x2C) at 109.
        for (int code = 4; code <= 29; ++code)
            host.positions[code] = code - 4;
        host.positions[0x2C] = 109;
        keyboard = AddTypicalKeyboard(deviceType);
        std::vector<keystead::devicedesc::DeviceEntry> modes;
        // Copies each registered interface into a DeviceEntry, so the worker's mode list matches
        // the link's registrations, three for the typical keyboard.
        for (const auto& r : link->RegisteredInterfaces()) {
            keystead::devicedesc::DeviceEntry e;
            e.name = r.productName;
            e.deviceType = r.deviceType;
            e.mode = r.mode;
            e.vendorId = r.vendorId;
            e.productId = r.productId;
            e.hidInterface = r.interfacePattern;
            modes.push_back(e);
        }
        worker.SetModeList(modes);
        // Attaching happens after the mode list is set, so detection can match the plugged mode.
        keyboard->Attach(mode);
        if (detect) {
            queues.PushTask(keystead::device::Task::FirstDetection);
            // The first cycle takes the detection task; RunQueued then drains whatever tasks it
            // queued.
            worker.Cycle();
            RunQueued();
        }
        // Detection's reports, pauses and host calls are dropped so each test sees only its own.
        Reset();
    }

    // Runs cycles until the task queue is empty.
    void RunQueued(int limit = 50)
    {
        // The limit stops after 50 cycles even if tasks keep requeuing, so a test cannot hang.
        while (!queues.TaskQueueEmpty() && limit-- > 0)
            worker.Cycle();
    }

    // Forget what detection left in the logs.
    void Reset()
    {
        keyboard->ClearLog();
        clock.ClearPauses();
        host.calls.clear();
    }

    // Runs one task through the worker.
    void Run(int task)
    {
        // Only one cycle runs; tasks it queues wait for RunQueued.
        queues.PushTask(task);
        worker.Cycle();
    }

    std::vector<std::string> Reports() const
    {
        std::vector<std::string> out;
        for (const auto& r : keyboard->Log())
            out.push_back(std::string(1, r.kind) + " " + Significant(r.bytes));
        return out;
    }

    // Each (vk, delay) pair becomes two events of type 2 then 3 with consecutive record indexes,
    // so two pairs give indexes 0 to 3. Returns the new macro id.
    int AddMacro(const std::wstring& name, int playTimes, const std::vector<std::pair<int, int>>& vkAndDelay)
    {
        keystead::store::MacroData m;
        m.name = name;
        m.play_times = playTimes;
        m.delay_type = 1;
        const int id = store.AddMacroWithSettings(m);
        std::vector<keystead::store::MacroRecordData> events;
        int index = 0;
        for (const auto& [vk, delay] : vkAndDelay) {
            for (int type : {2, 3}) {
                keystead::store::MacroRecordData e;
                e.macro_id = id;
                e.type = type;
                e.record_index = index++;
                e.value = vk;
                e.delay_time = delay;
                events.push_back(e);
            }
        }
        store.SaveMacroEvents(events);
        return id;
    }

    // Writes to the session's current profile and layer.
    void Assign(int keyCode, int kind, int value)
    {
        keystead::store::KeyMacroData k;
        k.profile = session.ProfileId();
        k.fn_layer = session.Layer();
        k.key_code = keyCode;
        k.macro_type = kind;
        k.macro_value = value;
        store.SaveKeyAssignment(k);
    }

    // Always writes a row for profile 1 named "1", then calls SetActiveLight(1, mode).
    void AddLight(int mode, int brightness, int speed, int direction, int colorful, int colorIndex, int colour,
        int configFunc = 0)
    {
        keystead::store::LightData l;
        l.profile = 1;
        l.name = L"1";
        l.mode = mode;
        l.brightness = brightness;
        l.speed = speed;
        l.direction = direction;
        l.colorful = colorful;
        l.colorindex = colorIndex;
        l.color_value = colour;
        l.config_func = configFunc;
        store.AddLight(l);
        store.SetActiveLight(1, mode);
    }
};

} // namespace devtest
