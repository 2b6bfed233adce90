/*
 * Binds GroupTbl's four text columns and its integer Position to the record's members.
 */
#include "CGroupMDBSet.h"

namespace orvane::db {

void CGroupMDBSet::exchange(FieldExchange& fx) {
    fx.text("ServerID", ServerID);
    fx.text("SiteID", SiteID);
    fx.text("GroupID", GroupID);
    fx.text("GroupName", GroupName);
    fx.integer("Position", Position);
}

}  // namespace orvane::db
