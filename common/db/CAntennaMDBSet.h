#pragma once
// Record set over a user's watch list (the Antenna table) or block list (the Blacklist table);
// the two tables have the same columns and the flag given at construction chooses one.
// Thread: that of its owner (see RecordSet).

#include <string>

#include "RecordSet.h"

namespace orvane::db {

class CAntennaMDBSet : public RecordSet {
  public:
    // antenna: true for the Antenna table, false for the Blacklist table.
    CAntennaMDBSet(Database* db, bool antenna) : RecordSet(db), antenna_(antenna) {}

    std::string_view tableName() const override { return antenna_ ? "Antenna" : "Blacklist"; }

    std::string ServerID;
    std::string SiteID;
    std::string UserID;
    std::string ListID;

  protected:
    void exchange(FieldExchange& fx) override;

  private:
    bool antenna_;
};

}  // namespace orvane::db
