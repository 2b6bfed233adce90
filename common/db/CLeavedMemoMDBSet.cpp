/*
 * Binds the LeavedMemo columns to the record's members. New memos are added by one INSERT ...
 * SELECT that numbers each memo within its user.
 */
#include "CLeavedMemoMDBSet.h"

#include "Database.h"
#include "SqlDialect.h"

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

void CLeavedMemoMDBSet::addNumbered(Database& db, const SiteKey& site, const NewMemo& memo) {
    using dialect::parameter;
    using dialect::quote;
    // Standard SQL every engine takes; each marker is bound once, in order.
    static const std::string kSql = [] {
        std::string columns;
        for (const char* c : {"ServerID", "SiteID", "UserID", "MessageID", "SendedID", "SendedName",
                              "SendedDate", "MemoC", "bRead", "bMemo"}) {
            columns += (columns.empty() ? "" : ", ") + quote(c);
        }
        // An aggregate without GROUP BY always returns one row, so exactly one memo is inserted.
        // With no memos for the user, MAX is NULL, COALESCE makes it 0, and the new MessageID is
        // 1; with a highest MessageID of 7 it is 8. bRead is stored as 0 and bMemo as 1. Markers 0
        // to 6 fill the columns, and 7 to 9 filter the WHERE.
        return "INSERT INTO " + quote("LeavedMemo") + " (" + columns + ") SELECT " + parameter(0) +
               ", " + parameter(1) + ", " + parameter(2) + ", COALESCE(MAX(" + quote("MessageID") +
               "), 0) + 1, " + parameter(3) + ", " + parameter(4) + ", " + parameter(5) + ", " +
               parameter(6) + ", 0, 1 FROM " + quote("LeavedMemo") + " WHERE " + quote("ServerID") +
               " = " + parameter(7) + " AND " + quote("SiteID") + " = " + parameter(8) + " AND " +
               quote("UserID") + " = " + parameter(9);
    }();
    // The SQL text is built once per process, and the connection returns its cached statement for
    // that text.
    Statement& insert = db.prepare(kSql);
    std::size_t i = 0;
    // The values are given in marker order, so server, site and user appear twice: once as column
    // values and once in the WHERE.
    for (std::string_view v :
         {std::string_view(site.serverID), std::string_view(site.siteID), memo.userID,
          memo.sendedID, memo.sendedName, memo.sendedDate, memo.memoC,
          std::string_view(site.serverID), std::string_view(site.siteID), memo.userID}) {
        insert.bind(i++, std::string(v));
    }
    insert.step();
    // Resetting after the step leaves the cached statement ready for the next memo.
    insert.reset();
}

}  // namespace orvane::db
