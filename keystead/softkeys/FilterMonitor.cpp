/*
 * Owns a filter device and runs a thread that waits for its key events and offers each to the
 * registered proxies in order. Emergency and stop/resume hooks are registered with the process
 * signal handling for the monitor's life and forward to the device. StartMonitor and StopMonitor
 * use a generation id: the thread loops while m_threadId equals the id it was started with, so
 * setting 0 or a new id ends the old loop.
 */
#include "softkeys/FilterMonitor.h"

#include "platform/process/ProcessSignals.h"
#include "platform/time/ThreadTiming.h"

#include <chrono>

namespace keystead::softkeys {

namespace {
constexpr auto kIdlePause = std::chrono::milliseconds(10);
}

FilterMonitor::FilterMonitor(std::unique_ptr<platform::FilterDevice> device) : m_device(std::move(device))
{
    // Removed first in the destructor, before the monitor thread stops and the device goes.
    platform::AddEmergencyAction(&FilterMonitor::EmergencyRelease, this);
    platform::AddStopHooks(&FilterMonitor::SuspendForStop, &FilterMonitor::ResumeAfterStop, this);
}

FilterMonitor::~FilterMonitor()
{
    platform::RemoveStopHooks(this);
    platform::RemoveEmergencyAction(&FilterMonitor::EmergencyRelease, this);
    StopMonitor();
}

void FilterMonitor::EmergencyRelease(void* self) noexcept
{
    static_cast<FilterMonitor*>(self)->m_device->EmergencyRelease();
}

void FilterMonitor::SuspendForStop(void* self) noexcept
{
    static_cast<FilterMonitor*>(self)->m_device->SuspendForStop();
}

void FilterMonitor::ResumeAfterStop(void* self) noexcept
{
    static_cast<FilterMonitor*>(self)->m_device->ResumeAfterStop();
}

bool FilterMonitor::OpenFilter()
{
    return m_device->IsOpen() || m_device->Open();
}

void FilterMonitor::CloseFilter()
{
    m_device->Close();
}

bool FilterMonitor::IsFilterOpen() const
{
    return m_device->IsOpen();
}

void FilterMonitor::AddProxy(std::unique_ptr<HidUsbFilter::IMonitorProxy> proxy)
{
    std::lock_guard lock(m_proxyMutex);
    // A proxy equal by SameAs to one already held is dropped, so adding it twice registers it
    // once.
    for (const auto& p : m_proxies)
        if (p->SameAs(*proxy))
            return;
    m_proxies.push_back(std::move(proxy));
}

size_t FilterMonitor::ProxyCount() const
{
    std::lock_guard lock(m_proxyMutex);
    return m_proxies.size();
}

void FilterMonitor::StartMonitor()
{
    // Any running loop is ended first, and the cancel state is reset so the new thread's waits are
    // not cancelled at once.
    StopMonitor();
    m_device->ResetCancel();
    const uint64_t id = ++m_nextId;
    m_threadId = id;
    m_thread = std::thread([this, id] { Run(id); });
}

void FilterMonitor::StopMonitor()
{
    // Clearing the id first makes the loop condition false; cancelling pending I/O and waking the
    // idle wait then let the thread see it promptly.
    m_threadId = 0;
    m_device->CancelPendingIo();
    {
        std::lock_guard lock(m_idleMutex);
        m_idleWake.notify_all();
    }
    // A proxy that stops the monitor from its own event cannot wait for itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
}

bool FilterMonitor::IsMonitorRunning() const
{
    return m_threadId != 0;
}

bool FilterMonitor::SendKeyTable(const platform::KeyTable& table)
{
    return m_device->DeviceControl(platform::kFilterSetKeyTable, table.Bytes(), {});
}

bool FilterMonitor::SendZeroKeyTable()
{
    // A zeroed table of the size the filter expects.
    static constexpr uint8_t kZero[platform::kZeroKeyTableBytes] = {};
    return m_device->DeviceControl(platform::kFilterSetKeyTable, kZero, {});
}

bool FilterMonitor::SendControl(uint32_t code)
{
    return m_device->DeviceControl(code, {}, {});
}

void FilterMonitor::Run(uint64_t id)
{
    const platform::PreciseTiming timing;  // a remapped key is typed without a scheduling delay
    while (m_threadId == id) {
        bool haveProxies = false;
        {
            std::lock_guard lock(m_proxyMutex);
            haveProxies = !m_proxies.empty();
        }
        platform::FilterKeyEvent event;
        // Without proxies no event is awaited; the thread sleeps up to 10 ms per turn and checks
        // again.
        if (haveProxies && m_device->DeviceControl(platform::kFilterWaitKeyEvent, {}, event.bytes)) {
            Dispatch(event);
            continue;
        }
        std::unique_lock lock(m_idleMutex);
        // Wakes early when StopMonitor notifies; a failed wait also lands here, so errors do not
        // spin the loop.
        m_idleWake.wait_for(lock, kIdlePause, [&] { return m_threadId != id; });
    }
}

bool FilterMonitor::Dispatch(const platform::FilterKeyEvent& event)
{
    std::lock_guard lock(m_proxyMutex);
    for (const auto& p : m_proxies)
        if (p->OnKeyEvent(event.Byte2(), event.Code(), event.Pressed()) != 0)
            return true;
    return false;
}

} // namespace keystead::softkeys
