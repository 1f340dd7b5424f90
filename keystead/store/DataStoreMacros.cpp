/*
 * Keeps macros in t_macro_data and their recorded events in t_macrorecord, linked by macro_id, and
 * removes key assignments that play a deleted macro. Single statements run under the store's lock.
 * SaveMacroEvents groups its inserts in an SQLite transaction, while DeleteMacro and
 * ReplaceMacroEvents use a StoreTransaction so their deletes and inserts commit together or not at
 * all. Events are always read back ordered by record_index.
 */
#include "store/DataStore.h"

#include "store/SQLiteAutoTransaction.h"
#include "store/StoreQuery.h"
#include "store/StoreTransaction.h"

namespace keystead::store {

using store_detail::Query;
using store_detail::ReadAll;
using store_detail::ReadFirst;

namespace {

// The macro_type of a key assignment that plays the macro named in its macro_value; DeleteMacro
// removes such rows.
constexpr int kMacroKind = 3;
// The event type that CountMacroActions leaves out.
constexpr int kDelayEventType = 1;

// Reads columns by position in t_macro_data's order, which is also InsertMacro's column list:
// play_times, then delay_type, delay_time, link_count and name.
MacroData ReadMacro(const Query& q)
{
    MacroData m;
    m.macro_id = q.IntAt(0);
    m.play_times = q.IntAt(1);
    m.delay_type = q.IntAt(2);
    m.delay_time = q.IntAt(3);
    m.link_count = q.IntAt(4);
    m.name = q.TextAt(5);
    return m;
}

// Column 2 is type; CountMacroActions reads that index directly, so both depend on this order.
MacroRecordData ReadMacroRecord(const Query& q)
{
    MacroRecordData r;
    r.record_id = q.IntAt(0);
    r.macro_id = q.IntAt(1);
    r.type = q.IntAt(2);
    r.record_index = q.IntAt(3);
    r.desc = q.TextAt(4);
    r.value = q.IntAt(5);
    r.delay_time = q.IntAt(6);
    return r;
}

constexpr const char* kInsertMacroEvent =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (?, ?, ?, ?, ?, ?);";
constexpr const char* kSelectMacroEvents =
    "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC";

int InsertMacroEvent(SQLiteDB& db, const MacroRecordData& e)
{
    return Query(db, kInsertMacroEvent).Int(e.macro_id).Int(e.type).Int(e.record_index).Text(e.desc)
        .Int(e.value).Int(e.delay_time).Insert();
}

int InsertMacro(SQLiteDB& db, int playTimes, int delayType, int delayTime, int linkCount, std::wstring_view name)
{
    return Query(db, "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);")
        .Int(playTimes).Int(delayType).Int(delayTime).Int(linkCount).Text(name).Insert();
}


} // namespace

// ---- macros ----

int DataStore::AddMacro(std::wstring_view name)
{
    std::lock_guard guard(m_lock);
    // The arguments are play_times 1, delay_type 1, delay_time 0 and link_count 0.
    return InsertMacro(m_connection, 1, 1, 0, 0, name);
}

int DataStore::AddMacroWithSettings(const MacroData& macro)
{
    std::lock_guard guard(m_lock);
    // Unlike AddMacro, link_count is also taken from the record.
    return InsertMacro(m_connection, macro.play_times, macro.delay_type, macro.delay_time, macro.link_count, macro.name);
}

bool DataStore::RenameMacro(int macroId, std::wstring_view name)
{
    std::lock_guard guard(m_lock);
    return Query(m_connection, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?").Text(name).Int(macroId).Run();
}

bool DataStore::UpdateMacroSettings(const MacroData& macro)
{
    std::lock_guard guard(m_lock);
    return Query(m_connection, "UPDATE t_macro_data SET play_times = ?, delay_type = ?, delay_time = ? WHERE macro_id = ?")
        .Int(macro.play_times).Int(macro.delay_type).Int(macro.delay_time).Int(macro.macro_id).Run();
}

bool DataStore::DeleteMacro(int macroId)
{
    // The macro, its events and the keys that play it go together or not at all: a key must
    // never play a macro that is gone, nor events stay behind without their macro.
    StoreTransaction transaction(*this);
    // The chain stops at the first failed delete and returns without Commit, so none of the three
    // deletes is kept.
    if (!Query(m_connection, "DELETE FROM t_macro_data WHERE macro_id = ?").Int(macroId).Run()
        || !Query(m_connection, "DELETE FROM t_macrorecord WHERE macro_id = ?").Int(macroId).Run()
        || !Query(m_connection, "DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?")
                .Int(kMacroKind).Int(macroId).Run())
        return false;
    return transaction.Commit();
}

bool DataStore::GetMacroPlayTimes(int macroId, int& playTimes)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "SELECT play_times FROM t_macro_data WHERE macro_id = ?");
    q.Int(macroId);
    // Unlike GetKeyOtherData, a query error and a missing macro both give false.
    if (!q.Row())
        return false;
    playTimes = q.IntAt(0);
    return true;
}

bool DataStore::GetMacro(int macroId, MacroData& macro)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "SELECT * FROM t_macro_data WHERE macro_id = ?");
    q.Int(macroId);
    return ReadFirst(q, macro, ReadMacro);
}

int DataStore::GetMacros(std::vector<MacroData>& macros)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "SELECT * FROM t_macro_data");
    return ReadAll(q, macros, ReadMacro);
}

int DataStore::AddMacroEvent(const MacroRecordData& event)
{
    std::lock_guard guard(m_lock);
    return InsertMacroEvent(m_connection, event);
}

int DataStore::SaveMacroEvents(const std::vector<MacroRecordData>& events)
{
    std::lock_guard guard(m_lock);
    SQLiteAutoTransaction transaction(m_connection);
    int stored = 0;
    for (const MacroRecordData& event : events)
        stored += InsertMacroEvent(m_connection, event) != 0 ? 1 : 0;
    return transaction.Commit() ? stored : 0;
}

int DataStore::GetMacroEvents(int macroId, std::vector<MacroRecordData>& events)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, kSelectMacroEvents);
    q.Int(macroId);
    return ReadAll(q, events, ReadMacroRecord);
}

bool DataStore::ReplaceMacroEvents(int macroId, const std::vector<MacroRecordData>& events)
{
    StoreTransaction transaction(*this);
    if (!Query(m_connection, "DELETE FROM t_macrorecord WHERE macro_id = ?").Int(macroId).Run())
        return false;
    // A copy per event lets macro_id be overwritten without changing the caller's vector.
    // record_index stays as given, so GetMacroEvents returns the events in that order.
    for (MacroRecordData event : events) {
        event.macro_id = macroId;
        if (InsertMacroEvent(m_connection, event) == 0)
            return false;
    }
    return transaction.Commit();
}

bool DataStore::DeleteMacroEvents(int macroId)
{
    std::lock_guard guard(m_lock);
    // This is one statement with no transaction: the macro row stays, now with no events.
    return Query(m_connection, "DELETE FROM t_macrorecord WHERE macro_id = ?").Int(macroId).Run();
}

int DataStore::CountMacroActions(int macroId)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, kSelectMacroEvents);
    q.Int(macroId);
    int count = 0;
    // Counts over every event row: types 2, 1, 2 give 2.
    while (q.Row())
        count += q.IntAt(2) != kDelayEventType ? 1 : 0;
    return count;
}

} // namespace keystead::store
