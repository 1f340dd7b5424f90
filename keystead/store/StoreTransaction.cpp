#include "store/StoreTransaction.h"

#include "store/DataStore.h"

#include <sqlite3.h>

// A savepoint outside any transaction begins one, and its release then commits it; inside a
// transaction it only marks a point to roll back to. That makes nesting free.
StoreTransaction::StoreTransaction(DataStore& store)
    : store_(store), guard_(store.lock_)
{
    open_ = store_.connection_.Exec("SAVEPOINT keystead") == SQLITE_OK;
}

StoreTransaction::~StoreTransaction()
{
    if (open_)
        Rollback();
}

bool StoreTransaction::Commit()
{
    if (!open_)
        return false;
    if (store_.connection_.Exec("RELEASE keystead") != SQLITE_OK) {
        Rollback();
        return false;
    }
    open_ = false;
    return true;
}

void StoreTransaction::Rollback()
{
    open_ = false;
    store_.connection_.Exec("ROLLBACK TO keystead");
    store_.connection_.Exec("RELEASE keystead");
}
