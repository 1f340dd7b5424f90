#pragma once
#include "Reports.h"

#include "platform/sim/SimulatedFilterDevice.h"
#include "platform/sim/SimulatedVirtualHidDevice.h"
#include "softkeys/DriverInstaller.h"
#include "softkeys/SoftKeyExecution.h"
#include "store/DataStore.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

class RecordingHost : public keystead::softkeys::SoftKeyHost {
public:
    void QueueMacro(int macroId) override
    {
        std::lock_guard lock(mutex);
        queued.push_back(macroId);
    }
    void SwitchProfile(int profileId) override { switchedTo.push_back(profileId); }

    std::vector<int> Queued()
    {
        std::lock_guard lock(mutex);
        return queued;
    }

    std::mutex mutex;
    std::vector<int> queued;
    std::vector<int> switchedTo;
};

class RecordingClipboard : public platform::Clipboard {
public:
    bool SetText(const std::wstring& text) override
    {
        log.push_back(L"set:" + text);
        return true;
    }
    void Clear() override { log.push_back(L"clear"); }
    std::vector<std::wstring> log;
};

class RecordingShell : public platform::Shell {
public:
    bool Open(const std::wstring& target) override
    {
        opened.push_back(target);
        return true;
    }
    bool Start(const std::wstring&, const std::vector<std::wstring>&) override { return false; }
    std::vector<std::wstring> opened;
};

// The whole key path on simulated devices: store -> key table -> filter -> monitor thread ->
// execution -> virtual device.
class SoftKeyFixture : public ::testing::Test {
protected:
    SoftKeyFixture()
    {
        auto filter = std::make_unique<platform::SimulatedFilterDevice>();
        auto device = std::make_unique<platform::SimulatedVirtualHidDevice>();
        filter_ = filter.get();
        device_ = device.get();
        vhid_ = std::make_unique<keystead::softkeys::VHidev>(std::move(device));
        monitor_ = std::make_unique<keystead::softkeys::FilterMonitor>(std::move(filter));
        EXPECT_TRUE(store_.OpenDatabaseFile(L":memory:"));
        session_.SetProfileId(1);
        exec_ = std::make_unique<keystead::softkeys::SoftKeyExecution>(*vhid_, *monitor_, store_, session_, host_, clipboard_, shell_,
                                                   clock_);
    }
    ~SoftKeyFixture() override { monitor_->StopMonitor(); }

    // Registers the handler and opens the filter, as start-up does with the drivers present.
    void StartUp()
    {
        ASSERT_TRUE(vhid_->ReopenVirtualDevice());
        monitor_->AddProxy(exec_.get(), &keystead::softkeys::SoftKeyExecution::OnFilterKeyEvent);
        ASSERT_TRUE(monitor_->OpenFilter());
    }

    void Assign(int keyCode, int kind, int value, int profile = 1)
    {
        KeyMacroData key;
        key.profile = profile;
        key.key_code = keyCode;
        key.macro_type = kind;
        key.macro_value = value;
        ASSERT_GT(store_.SaveKeyAssignment(key), 0);
    }

    // A physical key press or release, and the monitor's reaction to it. Returns whether the filter
    // held the key back.
    bool Physical(int keyCode, bool pressed)
    {
        const bool held = filter_->PressPhysicalKey(static_cast<uint16_t>(keyCode), pressed);
        EXPECT_TRUE(filter_->WaitUntilHandled());
        return held;
    }

    // Reports written since the last call.
    std::vector<platform::InjectionReport> TakeReports()
    {
        auto r = device_->Reports();
        device_->ClearReports();
        return r;
    }

    DataStore store_;
    keystead::base::SessionState session_;
    RecordingHost host_;
    RecordingClipboard clipboard_;
    RecordingShell shell_;
    platform::ManualClock clock_; // records the pauses instead of waiting
    platform::SimulatedFilterDevice* filter_ = nullptr;
    platform::SimulatedVirtualHidDevice* device_ = nullptr;
    std::unique_ptr<keystead::softkeys::VHidev> vhid_;
    std::unique_ptr<keystead::softkeys::FilterMonitor> monitor_;
    std::unique_ptr<keystead::softkeys::SoftKeyExecution> exec_;
};
