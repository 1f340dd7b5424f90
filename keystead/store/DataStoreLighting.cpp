/*
 * Keeps per-profile lighting modes in t_light_data and per-key custom colours in t_key_light_data.
 * Each mode row is found by profile and mode, and one status mark across the whole table tells
 * which mode is active. Custom colours are the rows whose light_id is kCustomLightId.
 * ReplaceKeyLights swaps them inside a StoreTransaction, which also holds the store's lock, while
 * SaveKeyLights and DeleteKeyLights only add or remove.
 */
#include "store/DataStore.h"

#include "store/SQLiteAutoTransaction.h"
#include "store/StoreQuery.h"
#include "store/StoreTransaction.h"

namespace keystead::store {

using store_detail::Query;
using store_detail::ReadAll;
using store_detail::ReadFirst;
using store_detail::ReadFirstInt;

namespace {

// Positional reads: the thirteen columns must stay in this order, from light_id first to status
// last.
LightData ReadLight(const Query& q)
{
    LightData l;
    l.light_id = q.IntAt(0);
    l.profile = q.IntAt(1);
    l.name = q.TextAt(2);
    l.mode = q.IntAt(3);
    l.brightness = q.IntAt(4);
    l.speed = q.IntAt(5);
    l.direction = q.IntAt(6);
    l.colorful = q.IntAt(7);
    l.colorindex = q.IntAt(8);
    l.color_value = q.IntAt(9);
    l.config_func = q.IntAt(10);
    l.reserved = q.IntAt(11);
    l.status = q.IntAt(12);
    return l;
}

KeyLightData ReadKeyLight(const Query& q)
{
    KeyLightData k;
    k.keylight_id = q.IntAt(0);
    k.profile = q.IntAt(1);
    k.light_id = q.IntAt(2);
    k.key_code = q.IntAt(3);
    k.key_rgb = q.IntAt(4);
    return k;
}

int InsertKeyLight(SQLiteDB& db, const KeyLightData& k)
{
    return Query(db, "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);")
        .Int(k.profile).Int(k.light_id).Int(k.key_code).Int(k.key_rgb).Insert();
}

// Matches on light_id alone, so every profile's custom colours go at once.
bool DeleteCustomKeyLights(SQLiteDB& db)
{
    return Query(db, "DELETE FROM t_key_light_data WHERE light_id = ?").Int(DataStore::kCustomLightId).Run();
}

} // namespace

// ---- lighting ----

int DataStore::CountLights(int profile)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "select count(*) FROM t_light_data WHERE profile = ?");
    q.Int(profile);
    return ReadFirstInt(q);
}

int DataStore::AddLight(const LightData& light)
{
    std::lock_guard guard(m_lock);
    return Query(m_connection,
               "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, colorindex, "
               "color_value, config_func, reserved, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);")
        .Int(light.profile).Text(light.name).Int(light.mode).Int(light.brightness).Int(light.speed)
        .Int(light.direction).Int(light.colorful).Int(light.colorindex).Int(light.color_value)
        .Int(light.config_func).Int(light.reserved).Int(light.status)
        .Insert();
}

bool DataStore::UpdateLight(int profile, int mode, const LightData& light)
{
    std::lock_guard guard(m_lock);
    // Run reports that the statement ran, not that a row changed: for a profile and mode with no
    // row, SQLite finishes with done and the result is still true.
    return Query(m_connection,
               "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?, "
               "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?")
        .Int(light.brightness).Int(light.speed).Int(light.direction).Int(light.colorful).Int(light.colorindex)
        .Int(light.color_value).Int(light.config_func).Int(light.reserved).Int(profile).Int(mode)
        .Run();
}

bool DataStore::SetActiveLight(int profile, int mode)
{
    std::lock_guard guard(m_lock);
    // Clearing first leaves a single status 1 in the table: after SetActiveLight(2, 5),
    // GetActiveLightMode(2) gives 5 and GetActiveLightMode(1) gives 0. The result of the clear is
    // not checked.
    Query(m_connection, "UPDATE t_light_data SET status = ?").Int(0).Run();
    return Query(m_connection, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?")
        .Int(1).Int(profile).Int(mode).Run();
}

int DataStore::GetActiveLightMode(int profile)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?");
    q.Int(profile).Int(1);
    return ReadFirstInt(q);
}

bool DataStore::GetLight(int profile, int mode, LightData& light)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?");
    q.Int(profile).Int(mode);
    return ReadFirst(q, light, ReadLight);
}

int DataStore::GetLights(int profile, std::vector<LightData>& lights)
{
    std::lock_guard guard(m_lock);
    Query q(m_connection, "SELECT * FROM t_light_data WHERE profile = ?");
    q.Int(profile);
    return ReadAll(q, lights, ReadLight);
}

int DataStore::SaveKeyLights(const std::vector<KeyLightData>& keyLights)
{
    std::lock_guard guard(m_lock);
    SQLiteAutoTransaction transaction(m_connection);
    int stored = 0;
    for (const KeyLightData& k : keyLights)
        stored += InsertKeyLight(m_connection, k) != 0 ? 1 : 0;
    return transaction.Commit() ? stored : 0;
}

bool DataStore::DeleteKeyLights()
{
    std::lock_guard guard(m_lock);
    return DeleteCustomKeyLights(m_connection);
}

bool DataStore::ReplaceKeyLights(const std::vector<KeyLightData>& keyLights)
{
    StoreTransaction transaction(*this);
    // Any early return skips Commit, so the transaction ends uncommitted and the deletion does not
    // stay. An empty list commits just the deletion.
    if (!DeleteCustomKeyLights(m_connection))
        return false;
    for (const KeyLightData& k : keyLights)
        if (InsertKeyLight(m_connection, k) == 0)
            return false;
    return transaction.Commit();
}

int DataStore::GetKeyLights(int lightId, std::vector<KeyLightData>& keyLights)
{
    std::lock_guard guard(m_lock);
    // There is no profile filter: with kCustomLightId it returns the custom colours of every
    // profile.
    Query q(m_connection, "SELECT * FROM t_key_light_data WHERE light_id = ?");
    q.Int(lightId);
    return ReadAll(q, keyLights, ReadKeyLight);
}

} // namespace keystead::store
