/*
 * Owns the SQLite connection to one database file per device: it builds the path from the data
 * directory and device name, opens an existing file or creates one with the schema, and can write
 * the default configuration rows. The mutex m_lock guards the path, the open flag and the current
 * device; opening, closing and the accessors take it and call the Locked helpers, which expect it
 * held. Opening separates a missing file (created with the schema), a file already open under the
 * same path (kept) and an existing file (opened, with the schema added only when it has no
 * tables).
 */
#include "store/DataStore.h"

#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"
#include "store/StoreQuery.h"
#include "store/StoreTransaction.h"

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <system_error>

using keystead::base::CreateDirectoryPath;

namespace keystead::store {

using store_detail::Query;
using store_detail::ReadFirstInt;

namespace {

// The schema in creation order; "IF NOT EXISTS" lets it run over an existing file.
constexpr std::array<const char*, 17> kSchema = {
    "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, key TEXT, value TEXT);",
    "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, status INTEGER, app TEXT, type INTEGER);",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile);",
    "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, macro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT);",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id);",
    "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, macro_desc TEXT, param TEXT, type INTEGER);",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value);",
    "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, play_times INTEGER, delay_type INTEGER, delay_time INTEGER, link_count INTEGER, name TEXT);",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id);",
    "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER);",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id);",
    "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, direction INTEGER, colorful INTEGER, colorindex INTEGER, color_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER);",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id);",
    "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER);",
    "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id);",
    "CREATE TABLE IF NOT EXISTS t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER, backmode INTEGER, backb_right INTEGER, sel INTEGER);",
    "CREATE INDEX IF NOT EXISTS musiclayerindex ON t_musiclayer_data(layer_id);",
};

// One key/value row of t_configdata.
struct ConfigRow {
    const wchar_t* key;
    const wchar_t* value;
};
// Inserted in this order by WriteDefaultConfig, all under profile 1.
constexpr std::array<ConfigRow, 11> kDefaultConfig = {{
    {L"version", L"1.0.1"},
    {L"keyboard_layout", L"1"},
    {L"fn_layer", L"0"},
    {L"lightmode", L"1"},
    {L"sleep_light", L"1"},
    {L"userlight", L"0"},
    {L"customlight_run", L"0"},
    {L"gamemode", L"0"},
    {L"disable_alttab", L"0"},
    {L"disable_altf4", L"0"},
    {L"disable_win", L"0"},
}};

// Without SQLITE_OPEN_CREATE, a file that disappears after the existence check fails to open
// instead of being created empty; FULLMUTEX puts the connection in SQLite's serialized mode.
constexpr int kOpenExisting = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
// Used only when the file was found absent.
constexpr int kOpenOrCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

} // namespace

DataStore& GetDataStore()
{
    // A function-local static: built on the first call, with thread-safe initialization, and
    // destroyed at exit, which closes the connection.
    static DataStore store;
    return store;
}

DataStore::~DataStore()
{
    std::lock_guard guard(m_lock);
    if (m_opened)
        CloseLocked();
}

// ---- the file ----

std::wstring DataStore::DatabasePath(const std::wstring& dataDir, const std::wstring& deviceName)
{
    // Example: dataDir "/data" and device "K1" give "/data/db/K1_data_v1.db"; an empty dataDir
    // gives the relative "db/K1_data_v1.db".
    std::wstring path = dataDir;
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    return path + L"db/" + deviceName + L"_data_v1.db";
}

bool DataStore::OpenDeviceDatabase(const std::wstring& dataDir, const std::wstring& deviceName)
{
    const std::wstring path = DatabasePath(dataDir, deviceName);
    // Everything before the last slash, which always exists because "db/" was appended, is the
    // directory to create.
    CreateDirectoryPath(path.substr(0, path.rfind(L'/')));
    return OpenDatabaseFile(path);
}

bool DataStore::OpenDatabaseFile(const std::wstring& path)
{
    std::lock_guard guard(m_lock);
    // SQLite takes file names as UTF-8.
    return OpenPathLocked(platform::ToUtf8(path));
}

bool DataStore::OpenPathLocked(const std::string& path)
{
    // Never keep serving another file under the new name.
    if (m_connection.IsOpen() && path != m_path)
        m_connection.Close();
    // The connection is still open here only when the path is unchanged.
    m_path = path;
    std::error_code ec;
    // SQLite's ":memory:" name has no file, so it always takes the create path; the error_code
    // form keeps exists from throwing, and an error counts as absent.
    const bool exists = path != ":memory:" && std::filesystem::exists(std::filesystem::path(path), ec);
    // The existing-file branch adds the schema only when HasTablesLocked finds nothing, so a file
    // with any table is opened as it is.
    if (!exists)
        m_opened = CreateDatabaseLocked();
    else if (m_connection.IsOpen())
        m_opened = true;
    else
        m_opened = m_connection.Open(m_path.c_str(), m_key, kOpenExisting) && (HasTablesLocked() || CreateSchemaLocked());
    return m_opened;
}

bool DataStore::CreateDatabase()
{
    std::lock_guard guard(m_lock);
    return CreateDatabaseLocked();
}

bool DataStore::CreateDatabaseLocked()
{
    // An open connection is reported as created, and no schema is run over it.
    if (m_connection.IsOpen())
        return true;
    if (!m_connection.Open(m_path.c_str(), m_key, kOpenOrCreate))
        return false;
    // The connection stays open even when the schema fails; the caller stores the result in
    // m_opened.
    return CreateSchemaLocked();
}

// A file without any table is one whose creation was cut short (SQLite writes the file before
// the schema commits); a file with some tables is the user's and is never added to.
bool DataStore::HasTablesLocked()
{
    // sqlite_master lists indexes as well as tables, so any schema entry counts.
    Query q(m_connection, "SELECT count(*) FROM sqlite_master");
    return ReadFirstInt(q) > 0;
}

bool DataStore::CreateSchemaLocked()
{
    StoreTransaction transaction(*this);
    // The first failing statement returns false before Commit.
    for (const char* statement : kSchema)
        if (m_connection.Exec(statement) != SQLITE_OK)
            return false;
    return transaction.Commit();
}

void DataStore::WriteDefaultConfig()
{
    StoreTransaction transaction(*this);
    // t_configdata has no unique key, so each call adds another full set of rows.
    for (const ConfigRow& row : kDefaultConfig) {
        Query(m_connection, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);")
            .Int(1).Text(row.key).Text(row.value).Run();
    }
    transaction.Commit();
}

void DataStore::DeleteDeviceDatabase(const std::wstring& dataDir, const std::wstring& deviceName)
{
    // The same path and encoding as when opening.
    const std::string path = platform::ToUtf8(DatabasePath(dataDir, deviceName));
    // With the error_code form, a missing file is no error, and failed removals are ignored.
    std::error_code ec;
    // The log files belong to the database: a stale log must not be replayed into a new file.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(std::filesystem::path(path + suffix), ec);
}

void DataStore::CloseDatabase()
{
    std::lock_guard guard(m_lock);
    CloseLocked();
}

void DataStore::CloseLocked()
{
    m_connection.Close();
    // Cleared so IsOpened reports false until the next successful open.
    m_opened = false;
}

bool DataStore::IsOpened() const
{
    std::lock_guard guard(m_lock);
    return m_opened;
}

std::string DataStore::Path() const
{
    std::lock_guard guard(m_lock);
    return m_path;
}

int DataStore::GetCurrentDevice() const
{
    std::lock_guard guard(m_lock);
    return m_currentDevice;
}

void DataStore::SetCurrentDevice(int deviceType)
{
    std::lock_guard guard(m_lock);
    // Only stored; nothing here reads it except GetCurrentDevice.
    m_currentDevice = deviceType;
}

} // namespace keystead::store
