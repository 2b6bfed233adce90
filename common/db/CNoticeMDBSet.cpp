/*
 * Binds the Notice columns to the record's members. BoardItemID goes through autoKey rather than
 * integer, and the others go as text or long text.
 */
#include "CNoticeMDBSet.h"

namespace orvane::db {

void CNoticeMDBSet::exchange(FieldExchange& fx) {
    fx.text("ServerID", ServerID);
    fx.text("SiteID", SiteID);
    fx.autoKey("BoardItemID", BoardItemID);
    fx.text("Name", Name);
    fx.text("Title", Title);
    fx.text("WriteDate", WriteDate);
    fx.text("UserID", UserID);
    fx.longText("Content", Content);
}

}  // namespace orvane::db
