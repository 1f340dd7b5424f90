#include "SoftKeyFixture.h"

#include "keycodes/KeyFunction.h"

#include <map>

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

} // namespace
