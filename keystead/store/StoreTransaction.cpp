#include "store/StoreTransaction.h"

#include "store/DataStore.h"

#include <sqlite3.h>

namespace keystead::store {

// A savepoint outside any transaction begins one, and its release then commits it; inside a
// transaction it only marks a point to roll back to. That makes nesting free.
StoreTransaction::StoreTransaction(DataStore& store)
    : m_store(store), m_guard(store.m_lock)
{
    m_open = m_store.m_connection.Exec("SAVEPOINT keystead") == SQLITE_OK;
}

StoreTransaction::~StoreTransaction()
{
    if (m_open)
        Rollback();
}

bool StoreTransaction::Commit()
{
    if (!m_open)
        return false;
    if (m_store.m_connection.Exec("RELEASE keystead") != SQLITE_OK) {
        Rollback();
        return false;
    }
    m_open = false;
    return true;
}

void StoreTransaction::Rollback()
{
    m_open = false;
    m_store.m_connection.Exec("ROLLBACK TO keystead");
    m_store.m_connection.Exec("RELEASE keystead");
}

} // namespace keystead::store
