/*
 * Binds the four text columns that the Antenna and Blacklist tables share.
 */
#include "CAntennaMDBSet.h"

namespace orvane::db {

void CAntennaMDBSet::exchange(FieldExchange& fx) {
    fx.text("ServerID", ServerID);
    fx.text("SiteID", SiteID);
    fx.text("UserID", UserID);
    fx.text("ListID", ListID);
}

}  // namespace orvane::db
