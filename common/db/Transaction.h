#pragma once
// One write transaction on a connection: begun at construction, committed by commit(), rolled
// back when the object goes away uncommitted (an exception, an early return). Everything the
// transaction wrote is then gone, as if it had never run.
//
// Lives on the thread of its connection; the connection is borrowed and outlives it.

#include "Database.h"

namespace orvane::db {

class Transaction {
  public:
    // Takes the engine's write transaction (on SQLite the write lock at once, so a long
    // conversion never fails half-way on another writer's lock). Throws DbError.
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_) {
            db_.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DbError; the transaction is then rolled back by the destructor.
    void commit() {
        db_.commit();
        done_ = true;
    }

  private:
    Database& db_;
    bool done_ = false;
};

}  // namespace orvane::db
