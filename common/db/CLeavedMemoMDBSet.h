#pragma once
// Record set over the LeavedMemo table: memos kept for users who were away.
// Members are named after the bound columns, in table order. Thread: that of its owner
// (see RecordSet).

#include <string>
#include <string_view>

#include "RecordSet.h"
#include "SiteKey.h"

namespace orvane::db {

class CLeavedMemoMDBSet : public RecordSet {
  public:
    explicit CLeavedMemoMDBSet(Database* db) : RecordSet(db) {}

    std::string_view tableName() const override { return "LeavedMemo"; }

    // A memo for one user, unread: what addNumbered() stores.
    struct NewMemo {
        std::string_view userID;
        std::string_view sendedID;
        std::string_view sendedName;
        std::string_view sendedDate;
        std::string_view memoC;
    };
    // Adds the memo numbered one above the user's highest MessageID (1 for the first), in one
    // statement: no other write can take the number between choosing and using it, and a memo
    // costs one step of the engine. Throws DbError.
    static void addNumbered(Database& db, const SiteKey& site, const NewMemo& memo);

    std::string ServerID;
    std::string SiteID;
    std::string UserID;
    int MessageID = 0;
    std::string SendedID;
    std::string SendedName;
    std::string SendedDate;
    std::string MemoC;
    bool bRead = false;
    bool bMemo = false;

  protected:
    void exchange(FieldExchange& fx) override;
};

}  // namespace orvane::db
