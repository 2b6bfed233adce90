#pragma once
// Record set over the GroupTbl table: one row per group (department).
// Members are named after the bound columns, in table order. Thread: that of its owner
// (see RecordSet).

#include <string>

#include "RecordSet.h"

namespace orvane::db {

class CGroupMDBSet : public RecordSet {
  public:
    explicit CGroupMDBSet(Database* db) : RecordSet(db) {}

    std::string_view tableName() const override { return "GroupTbl"; }

    std::string ServerID;
    std::string SiteID;
    std::string GroupID;
    std::string GroupName;
    int Position = 0;

  protected:
    void exchange(FieldExchange& fx) override;
};

}  // namespace orvane::db
