#pragma once
// Building blocks of the table operations; used only inside the store.
#include "platform/text/TextCodec.h"
#include "store/SQLiteDB.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keystead::store {

namespace store_detail {

inline bool StepSucceeded(int rc)
{
    return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// One statement of a table operation: prepare, bind the parameters in order, step.
// A failed prepare or bind makes every later call fail with that code.
class Query {
public:
    Query(SQLiteDB& db, const char* sql)
        : m_db(db)
    {
        m_rc = db.Prepare(m_statement, sql);
    }

    Query& Int(int value)
    {
        if (m_rc == SQLITE_OK)
            m_rc = m_statement.BindInt(++m_index, value);
        return *this;
    }

    Query& Text(std::wstring_view text)
    {
        if (m_rc == SQLITE_OK)
            m_rc = m_statement.BindText(++m_index, platform::ToUtf8(text));
        return *this;
    }

    // Next row available?
    bool Row()
    {
        if (m_rc != SQLITE_OK && m_rc != SQLITE_ROW)
            return false;
        m_rc = m_statement.Step();
        return m_rc == SQLITE_ROW;
    }

    bool Run()
    {
        if (m_rc != SQLITE_OK)
            return false;
        return StepSucceeded(m_statement.Step());
    }

    int Insert()
    {
        return Run() ? static_cast<int>(static_cast<std::uint32_t>(m_db.LastInsertRowId())) : 0;
    }

    // The last step ended the rows normally.
    bool Done() const { return m_rc == SQLITE_DONE; }

    int IntAt(int column) const { return m_statement.ColumnInt(column); }

    std::wstring TextAt(int column) const
    {
        const char* text = m_statement.ColumnText(column);
        if (text == nullptr)
            return {};
        return platform::FromUtf8(std::string_view(text, static_cast<size_t>(m_statement.ColumnBytes(column))));
    }

private:
    SQLiteDB& m_db;
    SQLiteStatement m_statement;
    int m_rc = SQLITE_OK;
    int m_index = 0;
};

template <typename Record, typename Reader>
int ReadAll(Query& q, std::vector<Record>& out, Reader read)
{
    out.clear();
    while (q.Row())
        out.push_back(read(q));
    return static_cast<int>(out.size());
}

template <typename Record, typename Reader>
bool ReadFirst(Query& q, Record& out, Reader read)
{
    if (!q.Row())
        return false;
    out = read(q);
    return true;
}

inline int ReadFirstInt(Query& q)
{
    return q.Row() ? q.IntAt(0) : 0;
}

} // namespace store_detail

} // namespace keystead::store
