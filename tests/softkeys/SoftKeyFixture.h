/*
 * Wires the soft-key path on simulated filter and virtual HID devices, with an in-memory store and
 * recording fakes for the host, clipboard and shell. A test stores assignments with Assign, calls
 * StartUp, then drives keys through Physical or m_filter. It reads the injected reports with
 * TakeReports and what the fakes were asked to do from their vectors. The raw device pointers are
 * taken before the unique_ptrs are moved into m_vhid and m_monitor.
 */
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
    // QueueMacro and PostKeyData push under the same mutex that Queued and Posted take for their
    // copies.
    void QueueMacro(int macroId) override
    {
        std::lock_guard lock(mutex);
        queued.push_back(macroId);
    }
    void SwitchProfile(int profileId) override { switchedTo.push_back(profileId); }
    void PostKeyData(int macroValue) override
    {
        std::lock_guard lock(mutex);
        posted.push_back(macroValue);
    }

    // Returns a copy, so the caller never reads the vector while it grows.
    std::vector<int> Queued()
    {
        std::lock_guard lock(mutex);
        return queued;
    }

    std::vector<int> Posted()
    {
        std::lock_guard lock(mutex);
        return posted;
    }

    std::mutex mutex;
    std::vector<int> queued;
    std::vector<int> posted;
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
    bool Start(const std::wstring& program, const std::vector<std::wstring>&) override
    {
        started.push_back(program);
        return true;
    }
    std::vector<std::wstring> opened;
    std::vector<std::wstring> started;
};

// The whole key path on simulated devices: store -> key table -> filter -> monitor thread ->
// execution -> virtual device.
class SoftKeyFixture : public ::testing::Test {
protected:
    SoftKeyFixture()
    {
        auto filter = std::make_unique<platform::SimulatedFilterDevice>();
        auto device = std::make_unique<platform::SimulatedVirtualHidDevice>();
        // Kept before the moves below empty filter and device.
        m_filter = filter.get();
        m_device = device.get();
        m_vhid = std::make_unique<keystead::softkeys::VHidev>(std::move(device));
        m_monitor = std::make_unique<keystead::softkeys::FilterMonitor>(std::move(filter));
        // A fresh in-memory database for each test.
        EXPECT_TRUE(m_store.OpenDatabaseFile(L":memory:"));
        // Profile 1 matches Assign's default profile.
        m_session.SetProfileId(1);
        m_exec = std::make_unique<keystead::softkeys::SoftKeyExecution>(*m_vhid, *m_monitor, m_store, m_session, m_host, m_clipboard, m_shell,
                                                   m_clock);
    }
    // Stops the monitor first; m_exec, declared last, is destroyed before m_monitor, and the proxy
    // registered in StartUp points into it.
    ~SoftKeyFixture() override { m_monitor->StopMonitor(); }

    // Registers the handler and opens the filter, as start-up does with the drivers present.
    void StartUp()
    {
        // An ASSERT failure here returns only from StartUp, so the test body goes on unless it
        // checks for failure.
        ASSERT_TRUE(m_vhid->ReopenVirtualDevice());
        // The handler must be registered before OpenFilter.
        m_monitor->AddProxy(m_exec.get(), &keystead::softkeys::SoftKeyExecution::OnFilterKeyEvent);
        ASSERT_TRUE(m_monitor->OpenFilter());
    }

    void Assign(int keyCode, int kind, int value, int profile = 1)
    {
        keystead::store::KeyMacroData key;
        key.profile = profile;
        key.key_code = keyCode;
        key.macro_type = kind;
        key.macro_value = value;
        // A result of 0 or less fails the test.
        ASSERT_GT(m_store.SaveKeyAssignment(key), 0);
    }

    // A physical key press or release, and the monitor's reaction to it. Returns whether the filter
    // held the key back.
    bool Physical(int keyCode, bool pressed)
    {
        const bool held = m_filter->PressPhysicalKey(static_cast<uint16_t>(keyCode), pressed);
        // A failed wait is recorded, but the held result is still returned.
        EXPECT_TRUE(m_filter->WaitUntilHandled());
        return held;
    }

    // Reports written since the last call.
    std::vector<platform::InjectionReport> TakeReports()
    {
        auto r = m_device->Reports();
        // Clearing means the next call returns only later reports.
        m_device->ClearReports();
        return r;
    }

    keystead::store::DataStore m_store;
    keystead::base::SessionState m_session;
    RecordingHost m_host;
    RecordingClipboard m_clipboard;
    RecordingShell m_shell;
    platform::ManualClock m_clock; // records the pauses instead of waiting
    platform::SimulatedFilterDevice* m_filter = nullptr;
    platform::SimulatedVirtualHidDevice* m_device = nullptr;
    std::unique_ptr<keystead::softkeys::VHidev> m_vhid;
    std::unique_ptr<keystead::softkeys::FilterMonitor> m_monitor;
    std::unique_ptr<keystead::softkeys::SoftKeyExecution> m_exec;
};
