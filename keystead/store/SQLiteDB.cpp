/*
 * Owns one SQLite connection handle and the statements prepared on it. Open configures write-ahead
 * logging and rejects files that are not databases. Exec and Prepare run SQL on that handle, and
 * Prepare writes straight into the handle that SQLiteStatement wraps. The statement's state flag
 * records whether it has finished stepping.
 */
#include "store/SQLiteDB.h"

#include <sqlite3.h>

namespace keystead::store {

SQLiteDB::~SQLiteDB()
{
    if (m_db != nullptr) {
        sqlite3_interrupt(m_db);
        Close();
    }
}

bool SQLiteDB::Open(const char* path, const std::string& key, int flags)
{
    if (m_db != nullptr) {
        sqlite3_interrupt(m_db);
        Close();
    }
    if (path == nullptr)
        return false;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 may hand back a handle even when it fails, so it is closed here; closing a
    // null handle does nothing.
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The first statement reads the file header: a file that is not a database fails here
    // rather than at every later operation. The log mode is kept in the file itself.
    if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; ", nullptr, nullptr, nullptr) == SQLITE_NOTADB) {
        sqlite3_close(db);
        return false;
    }
    // The result is ignored: if this fails, the connection keeps SQLite's default synchronous
    // level.
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL; ", nullptr, nullptr, nullptr);
    m_db = db;
    // The handle is stored first, so Close can checkpoint and release it the usual way.
    if (!key.empty()) {
        // Plain SQLite has no cipher: refuse rather than keep secrets in an open file.
        Close();
        return false;
    }
    return true;
}

bool SQLiteDB::Close()
{
    if (m_db == nullptr)
        return true;
    // Fold the log into the main file so the .db alone is complete.
    sqlite3_exec(m_db, "PRAGMA wal_checkpoint(TRUNCATE); ", nullptr, nullptr, nullptr);
    // On failure m_db is kept, so a later Close can try again.
    if (sqlite3_close(m_db) != SQLITE_OK)
        return false;
    m_db = nullptr;
    return true;
}

int SQLiteDB::Exec(const char* sql)
{
    if (m_db == nullptr || sql == nullptr)
        return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length)
{
    // Finalised even when the call then fails, so the statement never keeps a handle for older
    // SQL.
    statement.Finalize();
    if (m_db == nullptr || sql == nullptr)
        return SQLITE_MISUSE;
    const int rc = sqlite3_prepare_v2(m_db, sql, length, &statement.m_stmt, nullptr);
    // Empty or comment-only SQL prepares successfully with a null handle. In that case, and after
    // a failure, the state stays 1, as after finalising.
    if (statement.m_stmt != nullptr)
        statement.m_state = 0;
    return rc;
}

std::int64_t SQLiteDB::LastInsertRowId() const
{
    if (m_db == nullptr)
        return -1;
    return sqlite3_last_insert_rowid(m_db);
}

bool SQLiteDB::InAutocommit() const
{
    return m_db == nullptr || sqlite3_get_autocommit(m_db) != 0;
}

SQLiteStatement::~SQLiteStatement()
{
    Finalize();
}

int SQLiteStatement::BindInt(int index, int value)
{
    if (m_stmt == nullptr)
        return SQLITE_MISUSE;
    return sqlite3_bind_int(m_stmt, index, value);
}

int SQLiteStatement::BindText(int index, std::string_view utf8)
{
    if (m_stmt == nullptr)
        return SQLITE_MISUSE;
    return sqlite3_bind_text64(m_stmt, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SQLiteStatement::Step()
{
    if (m_stmt == nullptr)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    // Only SQLITE_DONE marks the statement finished; SQLITE_ROW and errors leave State at 0.
    if (rc == SQLITE_DONE)
        m_state = 1;
    return rc;
}

int SQLiteStatement::ColumnInt(int column) const
{
    if (m_stmt == nullptr)
        return 0;
    return sqlite3_column_int(m_stmt, column);
}

const char* SQLiteStatement::ColumnText(int column) const
{
    if (m_stmt == nullptr)
        return nullptr;
    // The pointer stays valid only until the next step, reset or finalise of this statement.
    return reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
}

int SQLiteStatement::ColumnBytes(int column) const
{
    if (m_stmt == nullptr)
        return 0;
    return sqlite3_column_bytes(m_stmt, column);
}

int SQLiteStatement::Finalize()
{
    int rc = SQLITE_OK;
    if (m_stmt != nullptr) {
        rc = sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    m_state = 1;
    return rc;
}

} // namespace keystead::store
