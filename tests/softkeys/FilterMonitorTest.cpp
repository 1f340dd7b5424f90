/*
 * Tests FilterMonitor against a simulated filter device. Before each test the fixture opens the
 * filter and sends an eight-entry key table. The tests then register member-function proxies,
 * start and stop the monitor, and press keys through the device. They check four behaviours: a
 * target/handler pair is registered only once; an event visits proxies in registration order until
 * one returns nonzero; proxies can be added from another thread while events flow; and stopping
 * ends a pending wait, so a key queued meanwhile is delivered after a restart.
 */
#include "platform/sim/SimulatedFilterDevice.h"
#include "softkeys/FilterMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using keystead::softkeys::FilterMonitor;

namespace {

// Proxy target. OnKey adds the code of each press to sum and returns 1 to consume the event unless
// consume is false. sum is atomic because the monitor thread writes it while the test reads it.
struct Counter {
    int OnKey(uint8_t, uint16_t code, bool pressed)
    {
        if (pressed)
            sum += code;
        return consume ? 1 : 0;
    }
    // A handler that never consumes. On the same target as OnKey it still counts as a separate
    // registration.
    int OnOther(uint8_t, uint16_t, bool) { return 0; }
    std::atomic<int> sum{0};
    bool consume = true;
};

class FilterMonitorTest : public ::testing::Test {
protected:
    FilterMonitorTest()
    {
        auto filter = std::make_unique<platform::SimulatedFilterDevice>();
        // The raw pointer is taken before ownership moves into the monitor, so tests can keep
        // driving the device for as long as m_monitor lives.
        m_filter = filter.get();
        m_monitor = std::make_unique<FilterMonitor>(std::move(filter));
        EXPECT_TRUE(m_monitor->OpenFilter());
        platform::KeyTable table;
        // Entries 0 to 7 carry codes 1 to 8, the only codes the event tests press.
        for (uint16_t i = 0; i < 8; ++i)
            table.entries[i] = platform::KeyTableEntry::ForCode(static_cast<uint16_t>(i + 1));
        EXPECT_TRUE(m_monitor->SendKeyTable(table));
    }
    platform::SimulatedFilterDevice* m_filter = nullptr;
    std::unique_ptr<FilterMonitor> m_monitor;
};

TEST_F(FilterMonitorTest, SameTargetAndHandlerIsRegisteredOnce)
{
    Counter a, b;
    m_monitor->AddProxy(&a, &Counter::OnKey);
    // Repeating a and OnKey adds nothing, while a with OnOther and b with OnKey each add one,
    // giving 3.
    m_monitor->AddProxy(&a, &Counter::OnKey);
    m_monitor->AddProxy(&a, &Counter::OnOther);
    m_monitor->AddProxy(&b, &Counter::OnKey);
    EXPECT_EQ(m_monitor->ProxyCount(), 3u);
}

TEST_F(FilterMonitorTest, EventGoesToProxiesInOrderUntilOneConsumesIt)
{
    Counter first, second;
    // first passes the press of code 3 on and second consumes it, so first and second reach 3 and
    // third never runs.
    first.consume = false;
    m_monitor->AddProxy(&first, &Counter::OnKey);
    m_monitor->AddProxy(&second, &Counter::OnKey);
    Counter third;
    m_monitor->AddProxy(&third, &Counter::OnKey);
    m_monitor->StartMonitor();
    m_filter->PressPhysicalKey(3, true);
    ASSERT_TRUE(m_filter->WaitUntilHandled());
    EXPECT_EQ(first.sum, 3);
    EXPECT_EQ(second.sum, 3);
    EXPECT_EQ(third.sum, 0);
}

TEST_F(FilterMonitorTest, ProxiesAddedWhileEventsFlowAreSafeAndEveryEventIsDelivered)
{
    Counter sink;
    m_monitor->AddProxy(&sink, &Counter::OnKey);
    m_monitor->StartMonitor();
    std::vector<Counter> extra(50);
    for (auto& e : extra)
        e.consume = false;
    std::thread adder([&] {
        for (auto& e : extra) {
            // Each element is added twice but counts once, so the 50 extras plus sink give 51.
            m_monitor->AddProxy(&e, &Counter::OnOther);
            m_monitor->AddProxy(&e, &Counter::OnOther);
        }
    });
    int expected = 0;
    // Codes cycle 1 to 8, and only presses add to sum. sink is first and consumes every event, so
    // expected is the sum of all 400 press codes.
    for (int i = 0; i < 400; ++i) {
        const uint16_t code = static_cast<uint16_t>(1 + i % 8);
        m_filter->PressPhysicalKey(code, true);
        m_filter->PressPhysicalKey(code, false);
        expected += code;
    }
    adder.join();
    ASSERT_TRUE(m_filter->WaitUntilHandled());
    EXPECT_EQ(sink.sum, expected);
    EXPECT_EQ(m_monitor->ProxyCount(), 51u);
}

TEST_F(FilterMonitorTest, StopEndsPendingWaitAndRestartDeliversAgain)
{
    Counter sink;
    m_monitor->AddProxy(&sink, &Counter::OnKey);
    m_monitor->StartMonitor();
    ASSERT_TRUE(m_filter->WaitUntilHandled());  // waiting for a key
    m_monitor->StopMonitor();
    EXPECT_FALSE(m_monitor->IsMonitorRunning());
    EXPECT_FALSE(m_filter->HasWaiter());

    // No monitor is waiting, so the press stays queued until the restart delivers it and sum
    // becomes 5.
    m_filter->PressPhysicalKey(5, true);  // queued while stopped
    m_monitor->StartMonitor();
    ASSERT_TRUE(m_filter->WaitUntilHandled());
    EXPECT_EQ(sink.sum, 5);
}

TEST(FilterMonitorClosed, ControlsFailAndMonitorIdlesWithoutFilter)
{
    auto filter = std::make_unique<platform::SimulatedFilterDevice>();
    filter->SetPresent(false);
    FilterMonitor monitor(std::move(filter));
    EXPECT_FALSE(monitor.OpenFilter());
    EXPECT_FALSE(monitor.SendZeroKeyTable());
    EXPECT_FALSE(monitor.SendControl(platform::kFilterTableLoaded));
    Counter sink;
    monitor.AddProxy(&sink, &Counter::OnKey);
    monitor.StartMonitor();
    std::this_thread::yield();
    monitor.StopMonitor();  // returns although no event can ever come
    EXPECT_EQ(sink.sum, 0);
}

} // namespace
