#pragma once
#include <mutex>

namespace keystead::store {

class DataStore;

// Several store operations as one unit: everything they write is kept only when Commit
// succeeds, and undone otherwise (also when the object goes away uncommitted, or the process
// dies first). The store's lock is held for the whole life of the object, so statements of
// other threads never fall inside, and they see all or none of it. Transactions nest: an
// inner one is a savepoint of the outer one, and only the outermost commit reaches the file.
class StoreTransaction {
public:
    explicit StoreTransaction(DataStore& store);
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;
    // Rolls back unless committed.
    ~StoreTransaction();

    // Whether the writes were kept; false when nothing could be begun or the commit failed
    // (then everything is rolled back already).
    bool Commit();

private:
    void Rollback();

    DataStore& m_store;
    std::unique_lock<std::recursive_mutex> m_guard;
    bool m_open = false;
};

} // namespace keystead::store
