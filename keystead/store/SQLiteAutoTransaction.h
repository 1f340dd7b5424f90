#pragma once

namespace keystead::store {

class SQLiteDB;

// Scope transaction: "BEGIN" on construction, "END" on Commit or, if still open, on destruction.
// Begun inside a transaction that is already open (a StoreTransaction around several
// operations), it joins that one: its END would otherwise commit the outer work half done.
class SQLiteAutoTransaction {
public:
    explicit SQLiteAutoTransaction(SQLiteDB& connection);
    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;
    virtual ~SQLiteAutoTransaction();

    // Does nothing while the transaction is open or joined.
    void Begin();
    // Whether "END" succeeded; a joined transaction leaves the ending to its owner (true). A failed END rolls back, so the connection never stays
    // inside a transaction that nobody will finish.
    bool Commit();

private:
    SQLiteDB& m_connection;
    bool m_open = false;
    bool m_joined = false;
};

} // namespace keystead::store
