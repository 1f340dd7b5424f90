// Several threads at once.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using keystead::store::DataStore;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

using storetest::RawQuery;
using storetest::TempFolder;

namespace {

// Every macro gets exactly 5 events; the per-macro checks compare against this.
constexpr int kEventsPerMacro = 5;

std::vector<MacroRecordData> EventsOf(int macroId)
{
    std::vector<MacroRecordData> events;
    for (int i = 0; i < kEventsPerMacro; ++i)
        events.push_back({0, macroId, 2, i, 0x41 + i, 10, L"ä" + std::to_wstring(i)});
    return events;
}

TEST(StoreThreads, ConcurrentWritersAndReadersLoseNothing)
{
    // 4 writers of 40 rounds each give the 160 macros checked at 726.
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    TempFolder dir;
    DataStore store;
    ASSERT_TRUE(store.OpenDeviceDatabase(dir.WithSlash(), L"K100"));
    // Light rows for modes 1 to 3, the values SetActiveLight gets from round % 3 + 1.
    for (int mode = 1; mode <= 3; ++mode)
        store.AddLight({0, 1, L"l", mode, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    // One slot per writer plus one for the reader; each thread touches only its own slot, so the
    // counts need no lock.
    std::vector<int> failures(kThreads + 1, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A separate profile per thread keeps one thread's assignments out of another's count.
            const int profile = t + 1;
            for (int round = 0; round < kRounds; ++round) {
                const int macro = store.AddMacro(L"m" + std::to_wstring(t));
                failures[t] += macro == 0;
                failures[t] += store.SaveMacroEvents(EventsOf(macro)) != kEventsPerMacro;
                failures[t] += store.SaveKeyAssignment({0, profile, 0, round + 4, 0, L"", 3, macro, 0, 0, L""}) == 0;
                std::vector<MacroRecordData> events;
                failures[t] += store.GetMacroEvents(macro, events) != kEventsPerMacro;
                std::vector<KeyMacroData> keys;
                // After round r the thread's own profile must hold exactly r + 1 assignments, for
                // example 1 after round 0 and 40 after round 39.
                failures[t] += store.GetLayerAssignments(profile, 0, keys) != round + 1;
            }
        });
    }
    // The monitor-like reader: activation marks are always exactly one row.
    threads.emplace_back([&] {
        // 160 rounds, cycling through modes 1, 2, 3.
        for (int round = 0; round < kRounds * 4; ++round) {
            failures[kThreads] += !store.SetActiveLight(1, round % 3 + 1);
            failures[kThreads] += store.GetActiveLightMode(1) == 0;
        }
    });
    for (std::thread& t : threads)
        t.join();

    for (int t = 0; t <= kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    std::vector<MacroData> macros;
    // Every AddMacro from every writer must be there: 4 × 40 = 160.
    EXPECT_EQ(store.GetMacros(macros), kThreads * kRounds);
    for (const MacroData& m : macros) {
        std::vector<MacroRecordData> events;
        EXPECT_EQ(store.GetMacroEvents(m.macro_id, events), kEventsPerMacro) << m.macro_id;
    }
    store.CloseDatabase();
    // The integrity check runs on the file after the store has closed it.
    EXPECT_EQ(RawQuery(std::filesystem::path(dir.Path()) / "db/K100_data_v1.db", "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

} // namespace
