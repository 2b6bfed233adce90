#pragma once
// Record set over the Notice table: the notice board; BoardItemID is assigned by the database.
// Members are named after the bound columns, in table order. Thread: that of its owner
// (see RecordSet).

#include <string>

#include "RecordSet.h"

namespace orvane::db {

class CNoticeMDBSet : public RecordSet {
  public:
    explicit CNoticeMDBSet(Database* db) : RecordSet(db) {}

    std::string_view tableName() const override { return "Notice"; }

    std::string ServerID;
    std::string SiteID;
    int BoardItemID = 0;
    std::string Name;
    std::string Title;
    std::string WriteDate;
    std::string UserID;
    std::string Content;

  protected:
    void exchange(FieldExchange& fx) override;
};

}  // namespace orvane::db
