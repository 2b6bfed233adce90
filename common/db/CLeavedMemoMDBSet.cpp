#include "CLeavedMemoMDBSet.h"

namespace orvane::db {

void CLeavedMemoMDBSet::exchange(FieldExchange& fx) {
    fx.text("ServerID", ServerID);
    fx.text("SiteID", SiteID);
    fx.text("UserID", UserID);
    fx.integer("MessageID", MessageID);
    fx.text("SendedID", SendedID);
    fx.text("SendedName", SendedName);
    fx.text("SendedDate", SendedDate);
    fx.longText("MemoC", MemoC);
    fx.boolean("bRead", bRead);
    fx.boolean("bMemo", bMemo);
}

}  // namespace orvane::db
