#pragma once
#include "platform/input/FilterDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace keystead::softkeys {

namespace HidUsbFilter {

// Receives the filter's key events on the monitor thread. Returns nonzero when it consumed the event.
class IMonitorProxy {
public:
    virtual ~IMonitorProxy() = default;
    virtual int OnKeyEvent(uint8_t byte2, uint16_t keyCode, bool pressed) = 0;
    virtual bool SameAs(const IMonitorProxy& other) const = 0;
};

// A member function of a target object as a proxy.
template <class Target>
class MonitorProxy : public IMonitorProxy {
public:
    using Handler = int (Target::*)(uint8_t byte2, uint16_t keyCode, bool pressed);
    MonitorProxy(Target* target, Handler handler) : m_target(target), m_handler(handler) {}

    int OnKeyEvent(uint8_t byte2, uint16_t keyCode, bool pressed) override
    {
        return (m_target->*m_handler)(byte2, keyCode, pressed);
    }
    bool SameAs(const IMonitorProxy& other) const override
    {
        const auto* o = dynamic_cast<const MonitorProxy*>(&other);
        return o != nullptr && o->m_target == m_target && o->m_handler == m_handler;
    }

private:
    Target* m_target;
    Handler m_handler;
};

} // namespace HidUsbFilter

// Owns the filter device and the monitor thread that waits for its key events and hands each
// to the registered proxies, in order, until one consumes it.
class FilterMonitor {
public:
    explicit FilterMonitor(std::unique_ptr<platform::FilterDevice> device);
    ~FilterMonitor();
    FilterMonitor(const FilterMonitor&) = delete;
    FilterMonitor& operator=(const FilterMonitor&) = delete;

    // Opens the filter's handles; false when the filter is not there (the controls then fail).
    bool OpenFilter();
    bool IsFilterOpen() const;
    void CloseFilter();
    platform::FilterDevice& Device() { return *m_device; }

    template <class Target>
    void AddProxy(Target* target, typename HidUsbFilter::MonitorProxy<Target>::Handler handler)
    {
        AddProxy(std::make_unique<HidUsbFilter::MonitorProxy<Target>>(target, handler));
    }
    void AddProxy(std::unique_ptr<HidUsbFilter::IMonitorProxy> proxy);
    size_t ProxyCount() const;

    // Starts the monitor thread (a running one is stopped first).
    void StartMonitor();
    // Makes the thread stop, cancels its pending wait and waits for it to finish its current event.
    void StopMonitor();
    bool IsMonitorRunning() const;

    // The device controls; false when the filter is not open.
    bool SendKeyTable(const platform::KeyTable& table);
    bool SendZeroKeyTable();
    bool SendControl(uint32_t code);

private:
    void Run(uint64_t id);
    bool Dispatch(const platform::FilterKeyEvent& event);
    static void EmergencyRelease(void* self) noexcept;
    static void SuspendForStop(void* self) noexcept;
    static void ResumeAfterStop(void* self) noexcept;

    std::thread m_thread;
    mutable std::mutex m_proxyMutex;
    std::atomic<uint64_t> m_threadId{0};  // 0 when the thread must stop
    uint64_t m_nextId = 0;
    std::unique_ptr<platform::FilterDevice> m_device;
    std::vector<std::unique_ptr<HidUsbFilter::IMonitorProxy>> m_proxies;
    // Wakes the idle pause early when the thread must stop.
    std::mutex m_idleMutex;
    std::condition_variable m_idleWake;
};

} // namespace keystead::softkeys
