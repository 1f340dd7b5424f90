// Several operations as one: replacing a macro's events or the custom colours, and
// StoreTransaction around operations of the callers.
#include "StoreTestSupport.h"

#include "store/StoreTransaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using keystead::store::DataStore;
using keystead::store::KeyLightData;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;
using keystead::store::StoreTransaction;

using storetest::RawQuery;
using storetest::TempFolder;

namespace {

// Each test gets a fresh t.db in its own temporary folder. Members are built in declaration order,
// so the folder exists before the path and the store, and the store is destroyed before the
// folder.
class StoreTransactionTest : public ::testing::Test {
protected:
    // An assertion in SetUp stops the test before its body when the file cannot be opened.
    void SetUp() override { ASSERT_TRUE(store.OpenDatabaseFile(file.wstring())); }

    // A store failure on demand: inserting a row with this value is refused.
    void RefuseValue(const std::string& table, const std::string& column, int value)
    {
        // The trigger is made on a separate connection, not through the store. RAISE(ABORT) fails
        // any matching insert: RefuseValue("t_macrorecord", "value", 666) creates
        // refuse_t_macrorecord, which refuses rows whose value is 666. The name comes from the
        // table, so one such trigger per table.
        RawQuery(file, "CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table + " WHEN NEW." + column +
                           " = " + std::to_string(value) + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }

    // Keeps only each event's value, in the order GetMacroEvents returns them.
    std::vector<int> EventValues(int macro)
    {
        std::vector<MacroRecordData> events;
        store.GetMacroEvents(macro, events);
        std::vector<int> values;
        for (const MacroRecordData& e : events)
            values.push_back(e.value);
        return values;
    }

    std::vector<int> CustomColours()
    {
        std::vector<KeyLightData> lights;
        store.GetKeyLights(DataStore::kCustomLightId, lights);
        std::vector<int> colours;
        for (const KeyLightData& k : lights)
            colours.push_back(k.key_rgb);
        return colours;
    }

    // The count GetMacros returns; the threading test also calls this from its reader thread.
    int Macros()
    {
        std::vector<MacroData> macros;
        return store.GetMacros(macros);
    }

    TempFolder dir;
    std::filesystem::path file = std::filesystem::path(dir.Path()) / "t.db";
    DataStore store;
};

// Events({4, 5}) gives two records with positions 0 and 1 and values 4 and 5, each carrying 99 as
// its second field. The tests check that rows end up under the macro passed in, with nothing left
// under 99.
std::vector<MacroRecordData> Events(std::initializer_list<int> values)
{
    std::vector<MacroRecordData> events;
    for (int v : values)
        events.push_back({0, 99, 2, static_cast<int>(events.size()), v, 0, L"k"});
    return events;
}

// Colours({0x10, 0x20}) gives two custom-set entries with fourth fields 4 and 5 and key_rgb 0x10
// and 0x20.
std::vector<KeyLightData> Colours(std::initializer_list<int> rgbs)
{
    std::vector<KeyLightData> colours;
    for (int rgb : rgbs)
        colours.push_back({0, 1, DataStore::kCustomLightId, 4 + static_cast<int>(colours.size()), rgb});
    return colours;
}

TEST_F(StoreTransactionTest, ReplacingKeepsTheOldRowsWhenTheNewOnesCannotBeStored)
{
    const int macro = store.AddMacro(L"m");
    const int other = store.AddMacro(L"other");
    ASSERT_TRUE(store.ReplaceMacroEvents(macro, Events({1, 2, 3})));
    ASSERT_TRUE(store.ReplaceMacroEvents(other, Events({7})));
    ASSERT_TRUE(store.ReplaceMacroEvents(macro, Events({4, 5})));  // stored under `macro`, not 99
    EXPECT_EQ(EventValues(macro), (std::vector<int>{4, 5}));
    EXPECT_EQ(EventValues(other), std::vector<int>{7});

    ASSERT_TRUE(store.ReplaceKeyLights(Colours({0x10, 0x20})));
    // Three rows replacing two leave exactly the three, so the old rows are removed, not merged.
    ASSERT_TRUE(store.ReplaceKeyLights(Colours({0x30, 0x40, 0x50})));
    EXPECT_EQ(CustomColours(), (std::vector<int>{0x30, 0x40, 0x50}));

    // The third new row fails: the old rows stay, not none and not a mixture.
    RefuseValue("t_macrorecord", "value", 666);
    RefuseValue("t_key_light_data", "key_rgb", 666);
    // Rows 8 and 9 (or 0x60 and 0x70) are inserted before 666 is refused. The false result and the
    // unchanged reads below show the whole replacement was undone.
    EXPECT_FALSE(store.ReplaceMacroEvents(macro, Events({8, 9, 666})));
    EXPECT_FALSE(store.ReplaceKeyLights(Colours({0x60, 0x70, 666})));
    EXPECT_EQ(EventValues(macro), (std::vector<int>{4, 5}));
    EXPECT_EQ(CustomColours(), (std::vector<int>{0x30, 0x40, 0x50}));

    // An empty set empties.
    EXPECT_TRUE(store.ReplaceMacroEvents(macro, {}));
    EXPECT_TRUE(EventValues(macro).empty());
}

// A delete refused midway (the keys that play the macro) keeps the macro and its events too.
TEST_F(StoreTransactionTest, DeletingAMacroKeepsEverythingWhenItsKeysCannotBeFreed)
{
    const int macro = store.AddMacro(L"m");
    ASSERT_TRUE(store.ReplaceMacroEvents(macro, Events({1, 2})));
    // Profile 1, key code 4, set to play `macro`, so DeleteMacro must also remove this assignment.
    KeyMacroData key;
    key.profile = 1;
    key.key_code = 4;
    key.macro_type = 3; // plays a macro
    key.macro_value = macro;
    ASSERT_GT(store.SaveKeyAssignment(key), 0);
    RawQuery(file, "CREATE TRIGGER keep_keys BEFORE DELETE ON t_key_macro_data BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    // The refused key delete makes the whole DeleteMacro fail: the macro, its events and the key
    // all stay.
    EXPECT_FALSE(store.DeleteMacro(macro));
    EXPECT_EQ(Macros(), 1);
    EXPECT_EQ(EventValues(macro), (std::vector<int>{1, 2}));
    KeyMacroData kept;
    EXPECT_TRUE(store.GetKeyAssignment(1, 0, 4, kept));

    RawQuery(file, "DROP TRIGGER keep_keys;");
    // Without the trigger, all three go together.
    EXPECT_TRUE(store.DeleteMacro(macro));
    EXPECT_EQ(Macros(), 0);
    EXPECT_TRUE(EventValues(macro).empty());
    EXPECT_FALSE(store.GetKeyAssignment(1, 0, 4, kept));
}

TEST_F(StoreTransactionTest, KeptOnlyWhenCommittedAndNested)
{
    {
        StoreTransaction outer(store);
        store.AddMacro(L"kept");
        {
            StoreTransaction inner(store);
            // This inner scope ends without Commit, and its macro and its two events under 99 are
            // missing at the end, while the outer work is kept.
            store.AddMacro(L"inner, undone");
            // A batch operation's own transaction joins the open one instead of ending it.
            EXPECT_EQ(store.SaveMacroEvents(Events({1, 2})), 2);
        }
        {
            StoreTransaction inner(store);
            store.AddMacro(L"inner, kept");
            // This commit keeps its macro only because the outer transaction commits later.
            EXPECT_TRUE(inner.Commit());
        }
        // Nothing of it is in the file yet.
        EXPECT_EQ(RawQuery(file, "SELECT count(*) FROM t_macro_data"), std::vector<std::string>{"0"});
        EXPECT_TRUE(outer.Commit());
        // A second Commit on the same transaction returns false.
        EXPECT_FALSE(outer.Commit());
    }
    std::vector<MacroData> macros;
    store.GetMacros(macros);
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[0].name, L"kept");
    EXPECT_EQ(macros[1].name, L"inner, kept");
    EXPECT_TRUE(EventValues(99).empty());

    {
        // Ending the scope without Commit discards both the macro and its event.
        StoreTransaction forgotten(store);
        store.AddMacro(L"never committed");
        EXPECT_EQ(store.SaveMacroEvents(Events({1})), 1);
    }
    EXPECT_EQ(Macros(), 2);
    EXPECT_TRUE(EventValues(99).empty());

    // On a closed store nothing begins, and nothing is claimed.
    store.CloseDatabase();
    // Commit returns false when nothing could begin.
    StoreTransaction closed(store);
    EXPECT_FALSE(closed.Commit());
}

TEST_F(StoreTransactionTest, OtherThreadsSeeAllOrNothing)
{
    std::atomic<bool> began{false};
    std::atomic<int> seen{-1};
    std::thread reader;
    {
        StoreTransaction transaction(store);
        store.AddMacro(L"a");
        // The reader calls Macros on the same store while the transaction is open.
        reader = std::thread([&] {
            began = true;
            seen = Macros();  // waits for the transaction to end
        });
        // Waits until the reader has begun, so its call races with the second AddMacro rather than
        // coming after the commit.
        while (!began)
            std::this_thread::yield();
        store.AddMacro(L"b");
        EXPECT_EQ(seen.load(), -1);
        EXPECT_TRUE(transaction.Commit());
    }
    reader.join();
    // The reader counts both macros, never only "a".
    EXPECT_EQ(seen.load(), 2);
}

} // namespace
