/*
 * Checks the macro model's name helpers and its store-backed copy. Default names take the next
 * free number after the given word, copies add ' - n' so the name is unique among the names given,
 * and display names swap a leading macro word for the language's word. A new header starts with
 * one play, recorded delays and no links. DuplicateMacro copies every setting and event into a new
 * macro and returns 0 for a missing or zero source.
 */
#include "macros/MacroModel.h"
#include "store/DataStore.h"

#include <gtest/gtest.h>

#include <vector>

using keystead::macros::DuplicateMacro;
using keystead::macros::GetMacroDisplayName;
using keystead::macros::MakeDefaultMacroName;
using keystead::macros::MakeDuplicateMacroName;
using keystead::macros::NewMacroHeader;
using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;
namespace MacroDelayType = keystead::macros::MacroDelayType;
namespace MacroEventType = keystead::macros::MacroEventType;

namespace {

TEST(MacroNames, DefaultAndDuplicateNames)
{
    EXPECT_EQ(MakeDefaultMacroName(L"Macro", {}), L"Macro 1");
    EXPECT_EQ(MakeDefaultMacroName(L"Macro", {L"Macro 1", L"Macro 2"}), L"Macro 3");
    // The suffix is added to the whole name, so a copy of 'M - 1' is 'M - 1 - 1', not 'M - 2'.
    EXPECT_EQ(MakeDuplicateMacroName(L"M", {L"M"}), L"M - 1");
    EXPECT_EQ(MakeDuplicateMacroName(L"M", {L"M", L"M - 1"}), L"M - 2");
    EXPECT_EQ(MakeDuplicateMacroName(L"M - 1", {L"M", L"M - 1"}), L"M - 1 - 1");
}

TEST(MacroNames, DisplayPrefix)
{
    struct Case {
        const wchar_t* stored;
        int language;
        const wchar_t* shown;
    };
    // A leading 'Macro' or the given word is swapped for the given word under ids 2052 and 1046
    // but kept under 1031; the match is case-sensitive and only at the start, so 'macro 1' and 'My
    // Macro' stay while 'Macros' changes.
    const Case cases[] = {
        {L"Macro 1", 2052, L"宏 1"}, {L"宏 1", 1033, L"宏 1"}, {L"宏 2", 1046, L"宏 2"},
        {L"Macro 1", 1046, L"宏 1"}, {L"Macro 1", 1031, L"Macro 1"}, {L"宏 1", 1031, L"宏 1"},
        {L"macro 1", 2052, L"macro 1"}, {L"Macros", 2052, L"宏s"}, {L"My Macro", 2052, L"My Macro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMacroDisplayName(c.stored, c.language, L"宏"), c.shown) << c.stored << " " << c.language;
    // The swap also goes the other way: with 'Macro' as the word, a name starting with the other
    // word is shown with 'Macro'.
    EXPECT_EQ(GetMacroDisplayName(L"宏 1", 1033, L"Macro"), L"Macro 1");
}

TEST(MacroRecords, NewHeaderAndDuplicate)
{
    const MacroData fresh = NewMacroHeader(L"Macro 1");
    EXPECT_EQ(fresh.play_times, 1);
    EXPECT_EQ(fresh.delay_type, MacroDelayType::Recorded);
    EXPECT_EQ(fresh.delay_time, 0);
    EXPECT_EQ(fresh.link_count, 0);

    DataStore store;
    ASSERT_TRUE(store.OpenDatabaseFile(L":memory:"));
    // Settings in the order the check below reads them: link_count 4, play_times 7, delay_type 3,
    // delay_time 25.
    const int source = store.AddMacroWithSettings({0, L"M", 4, 7, 3, 25});
    store.AddMacroEvent({0, source, MacroEventType::KeyDown, 0, 65, 30, L"A"});
    store.AddMacroEvent({0, source, MacroEventType::KeyUp, 1, 65, 0, L"A"});

    // M and M - 1 are given as taken, so the copy is M - 2.
    const int copy = DuplicateMacro(store, source, {L"M", L"M - 1"});
    ASSERT_GT(copy, 0);
    MacroData m;
    ASSERT_TRUE(store.GetMacro(copy, m));
    EXPECT_EQ(m.name, L"M - 2");
    EXPECT_EQ((std::vector<int>{m.link_count, m.play_times, m.delay_type, m.delay_time}),
              (std::vector<int>{4, 7, 3, 25}));
    std::vector<MacroRecordData> events;
    ASSERT_EQ(store.GetMacroEvents(copy, events), 2);
    EXPECT_EQ(events[0].desc, L"A");
    EXPECT_EQ(events[0].delay_time, 30);
    EXPECT_EQ(events[1].type, MacroEventType::KeyUp);
    EXPECT_EQ(events[1].record_index, 1);

    // A source id that does not exist, or 0, makes no copy and returns 0.
    EXPECT_EQ(DuplicateMacro(store, 999, {}), 0);
    EXPECT_EQ(DuplicateMacro(store, 0, {}), 0);
}

} // namespace
