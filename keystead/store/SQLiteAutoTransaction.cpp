/*
 * Wraps a stretch of SQL in BEGIN and END on one connection, or joins a transaction already open
 * there and leaves ending it to its owner.
 */
#include "store/SQLiteAutoTransaction.h"

#include "store/SQLiteDB.h"

namespace keystead::store {

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB& connection)
    : m_connection(connection)
{
    Begin();
}

SQLiteAutoTransaction::~SQLiteAutoTransaction()
{
    if (m_open)
        Commit();
}

void SQLiteAutoTransaction::Begin()
{
    if (m_open || m_joined)
        return;
    // Autocommit off means a transaction is already open on this connection.
    if (m_connection.IsOpen() && !m_connection.InAutocommit()) {
        m_joined = true;
        return;
    }
    m_connection.Exec("BEGIN");
    m_open = true;
}

bool SQLiteAutoTransaction::Commit()
{
    if (m_joined)
        return true;
    // Nothing of ours is open: an END now could only end somebody else's transaction.
    if (!m_open)
        return false;
    // Cleared before END, so the destructor never ends the transaction a second time, whether END
    // succeeds or not.
    m_open = false;
    if (m_connection.Exec("END") == 0)
        return true;
    if (!m_connection.InAutocommit())
        m_connection.Exec("ROLLBACK");
    return false;
}

} // namespace keystead::store
