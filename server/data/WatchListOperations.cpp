/*
 * Each operation parses its request text, opens the owner's rows of the chosen list
 * (CAntennaMDBSet with its watch flag) and adds, deletes or reads them. All of this runs inside
 * runOnRecordSet, which gives the result.
 */
#include "WatchListOperations.h"

#include <cctype>

#include "RecordSetWork.h"
#include "TextFields.h"
#include "common/CFieldTokenizer.h"
#include "common/db/CAntennaMDBSet.h"

namespace orvane::data {

StoreResult WatchListOperations::StoreWatchList(std::string_view request, bool& watch) {
    CFieldTokenizer fields{std::string(request), '|'};
    std::string owner = fields.next();
    int count = decimalValue(fields.next());
    // The appended ';' ends the last entry too. ";a;b" becomes ";a;b;", and a count of 2 gives a
    // and b.
    std::string list = fields.next() + ";";
    watch = fields.next() == "1";
    db::CAntennaMDBSet set(&ctx_.db, watch);
    return runOnRecordSet(ctx_.log, set, ErrorText::Composed, [&] {
        // The set is opened only so rows can be added to it, so at most one existing row is read.
        set.setMaxRows(1);
        openMatching(set, userFilter(ctx_.site, owner));
        for (const std::string& entry : listEntries(list, count)) {
            // An empty entry still uses up one of the `count` entries. For ";a;;b;" with count 3,
            // only a and b are added.
            if (entry.empty()) {
                continue;
            }
            set.addNew();
            set.ServerID = ctx_.site.serverID;
            set.SiteID = ctx_.site.siteID;
            set.UserID = owner;
            set.ListID = entry;
            set.update();
        }
        return StoreResult::Done;
    });
}

StoreResult WatchListOperations::ClearWatchList(std::string_view ownerID, bool watch) {
    ctx_.log.write(std::string(ownerID) + "의 안테나 DB초기화");
    db::CAntennaMDBSet set(&ctx_.db, watch);
    return runOnRecordSet(ctx_.log, set, ErrorText::Composed, [&] {
        openMatching(set, userFilter(ctx_.site, ownerID));
        // Each row is deleted as the walk reaches it.
        for (; !set.isEOF(); set.moveNext()) {
            set.deleteRow();
        }
        return StoreResult::Done;
    });
}

StoreResult WatchListOperations::ReadWatchList(std::string_view request, std::string& out) {
    // "1kim" reads kim's watch list; "0kim" or "xkim" reads kim's block list. An empty request
    // reads the rows of an empty owner ID.
    bool watch = !request.empty() && std::isdigit(static_cast<unsigned char>(request[0])) &&
                 request[0] != '0';
    std::string_view owner = request.empty() ? request : request.substr(1);
    db::CAntennaMDBSet set(&ctx_.db, watch);
    StoreResult result = runOnRecordSet(ctx_.log, set, ErrorText::Composed, [&] {
        openMatching(set, userFilter(ctx_.site, owner));
        std::string ids;
        int count = 0;
        for (; !set.isEOF(); set.moveNext(), ++count) {
            ids += set.ListID + "|";
        }
        // Two rows a and b of a watch list give "1|2|a|b|".
        out = count == 0 ? std::string()
                         : std::string(watch ? "1" : "0") + "|" + std::to_string(count) + "|" + ids;
        return StoreResult::Done;
    });
    // The lambda sets `out` only at its end, so this clears whatever the caller passed in.
    if (result != StoreResult::Done) {
        out.clear();
    }
    return result;
}

}  // namespace orvane::data
