#pragma once
// Record set over the LeavedMemo table: memos kept for users who were away.
// Members are named after the bound columns, in table order. Thread: that of its owner
// (see RecordSet).

#include <string>

#include "RecordSet.h"

namespace orvane::db {

class CLeavedMemoMDBSet : public RecordSet {
  public:
    explicit CLeavedMemoMDBSet(Database* db) : RecordSet(db) {}

    std::string_view tableName() const override { return "LeavedMemo"; }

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
