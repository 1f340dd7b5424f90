#include "SoftKeyFixture.h"

#include "keycodes/KeyFunction.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace KeyKind = keystead::keycodes::KeyKind;

namespace {

constexpr int kKey = 0x3A;

// What the reports written so far leave down: the last report of each id, when it is not all zero.
std::vector<int> IdsLeftDown(const std::vector<platform::InjectionReport>& reports)
{
    std::map<int, platform::InjectionReport> last;
    for (const auto& r : reports)
        last[r.ReportId()] = r;
    std::vector<int> down;
    for (const auto& [id, r] : last) {
        const auto data = r.Data();
        if (std::any_of(data.begin(), data.end(), [](uint8_t b) { return b != 0; }))
            down.push_back(id);
    }
    return down;
}

// A press racing a refresh that changes what the key does: whichever table the press meets, its
// injection must not outlive the pair. Profile 1 types usage 4; profile 2 only holds the key back.
TEST_F(SoftKeyFixture, PressRacingRefreshLeavesNothingDown)
{
    Assign(kKey, KeyKind::Key, 4, 1);
    Assign(kKey, KeyKind::Disabled, 1, 2);
    StartUp();
    m_exec->RefreshKeyTable();

    int stuck = 0;
    for (int i = 0; i < 10000; ++i) {
        m_filter->PressPhysicalKey(kKey, true);  // the monitor takes it while the table changes
        m_session.SetProfileId(1 + i % 2);
        m_exec->RefreshKeyTable();
        m_filter->PressPhysicalKey(kKey, false);
        ASSERT_TRUE(m_filter->WaitUntilHandled());
        if (!IdsLeftDown(m_device->Reports()).empty()) {
            ++stuck;
            m_vhid->ReleaseAll();
        }
        m_device->ClearReports();
    }
    EXPECT_EQ(stuck, 0);
}

// The window's thread and the worker (after a connection) both refresh the key table. Every
// refresh must end, and the last one must leave the monitor running on a table that holds the key.
TEST_F(SoftKeyFixture, RefreshesFromTwoThreadsAllFinish)
{
    Assign(kKey, KeyKind::Key, 4, 1);
    StartUp();
    std::atomic<int> finished{0};
    const auto refresh = [&] {
        for (int i = 0; i < 300; ++i)
            m_exec->RefreshKeyTable();
        ++finished;
    };
    std::thread window(refresh), worker(refresh);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (finished < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (finished < 2) {
        // A refresh that waits for a monitor nobody stopped never returns: nothing can be joined.
        ADD_FAILURE() << "a refresh never returned";
        std::fflush(stdout);
        std::_Exit(1);
    }
    window.join();
    worker.join();
    EXPECT_TRUE(Physical(kKey, true));
    EXPECT_TRUE(Physical(kKey, false));
    EXPECT_TRUE(m_monitor->IsMonitorRunning());
}

} // namespace
