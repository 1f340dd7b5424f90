#include "store/SQLiteAutoTransaction.h"

#include "store/SQLiteDB.h"

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB& connection)
    : connection_(connection)
{
    Begin();
}

SQLiteAutoTransaction::~SQLiteAutoTransaction()
{
    if (open_)
        Commit();
}

void SQLiteAutoTransaction::Begin()
{
    if (open_ || joined_)
        return;
    if (connection_.IsOpen() && !connection_.InAutocommit()) {
        joined_ = true;
        return;
    }
    connection_.Exec("BEGIN");
    open_ = true;
}

bool SQLiteAutoTransaction::Commit()
{
    if (joined_)
        return true;
    // Nothing of ours is open: an END now could only end somebody else's transaction.
    if (!open_)
        return false;
    open_ = false;
    if (connection_.Exec("END") == 0)
        return true;
    if (!connection_.InAutocommit())
        connection_.Exec("ROLLBACK");
    return false;
}
