/*
 * Works on the server's notice board rows, each scoped to this site and server by siteFilter or
 * keyFilter. Requests are split on '|' into a kind, a key and the five fields that readFields
 * collects and setFields writes into a row. Each operation runs its record set inside
 * runOnRecordSet, so an engine error becomes EngineError. AddNotice first checks that the table
 * can be read through HighestNoticeID, then appends a row and reads back the key the database
 * assigned.
 */
#include "NoticeOperations.h"

#include "RecordSetWork.h"
#include "TextFields.h"
#include "common/CFieldTokenizer.h"
#include "common/db/CNoticeMDBSet.h"

namespace orvane::data {
namespace {

// This cap is used both as the fetch limit and as the loop bound in ListNotices.
constexpr std::size_t kListedNotices = 20;

struct NoticeFields {
    std::string title;
    std::string userID;
    std::string name;
    std::string writeDate;
    std::string content;
};

// Fields 3 to 7 of a notice request, read only when the kind is not 2.
NoticeFields readFields(CFieldTokenizer& fields, int kind) {
    NoticeFields f;
    // With kind 2 all five fields stay empty, so setFields then writes empty strings. ModifyNotice
    // with kind 2 therefore blanks the title, writer, time and content.
    if (kind != 2) {
        f.title = fields.next();
        f.userID = fields.next();
        f.name = fields.next();
        f.writeDate = fields.next();
        f.content = fields.next();
    }
    return f;
}

void setFields(db::CNoticeMDBSet& set, const NoticeFields& f) {
    set.Title = f.title;
    set.UserID = f.userID;
    set.Name = f.name;
    set.WriteDate = f.writeDate;
    set.Content = f.content;
}

db::Filter keyFilter(const db::SiteKey& site, std::string_view keyText) {
    db::Filter filter = siteFilter(site);
    // The key is added to the site filter, so a key belonging to another server's notices matches
    // nothing.
    filter.push_back({"BoardItemID", std::int64_t{decimalValue(keyText)}});
    return filter;
}

}  // namespace

StoreValue<int> NoticeOperations::HighestNoticeID() {
    db::CNoticeMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Description, [&]() -> StoreValue<int> {
        // With the rows sorted by descending BoardItemID and one row fetched, the row that opens
        // holds the highest key.
        set.setSort("BoardItemID DESC");
        set.setMaxRows(1);
        if (!openMatching(set, siteFilter(ctx_.site))) {
            return {StoreResult::NotFound};
        }
        return {StoreResult::Done, set.BoardItemID};
    });
}

StoreResult NoticeOperations::ListNotices(std::string& out) {
    db::CNoticeMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Description, [&] {
        set.setSort("WriteDate DESC");
        set.setMaxRows(kListedNotices);
        openMatching(set, siteFilter(ctx_.site));
        std::string rows;
        std::size_t count = 0;
        // Example: three notices give "|3|" followed by three five-field groups, newest WriteDate
        // text first. With no rows the loop never runs and `out` becomes "|0|".
        for (; !set.isEOF() && count < kListedNotices; set.moveNext(), ++count) {
            rows += std::to_string(set.BoardItemID) + "|" + set.Title + "|" + set.UserID + "|" +
                    set.Name + "|" + set.WriteDate + "|";
        }
        out = "|" + std::to_string(count) + "|" + rows;
        return StoreResult::Done;
    });
}

StoreResult NoticeOperations::AddNotice(std::string_view request, int& key) {
    CFieldTokenizer fields{std::string(request), '|'};
    int kind = decimalValue(fields.next());
    // The second field is skipped; the new key comes only from the database.
    fields.next();
    NoticeFields f = readFields(fields, kind);
    // The key comes from the database; the lookup only makes sure the table can be read
    // before a row is added (its failure is logged in its own form).
    if (HighestNoticeID().result == StoreResult::EngineError) {
        return StoreResult::EngineError;
    }
    // This point is also reached when the lookup returned NotFound: an empty board still takes its
    // first notice.
    db::CNoticeMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Composed, [&] {
        set.setMaxRows(1);
        // The open result is ignored. The set only needs to be open for addNew, which holds on an
        // empty board too.
        openMatching(set, siteFilter(ctx_.site));
        set.addNew();
        set.ServerID = ctx_.site.serverID;
        set.SiteID = ctx_.site.siteID;
        setFields(set, f);
        set.update();
        // The key is read from the row that moveLast lands on after update().
        set.moveLast();
        key = set.BoardItemID;
        return StoreResult::Done;
    });
}

StoreResult NoticeOperations::ModifyNotice(std::string_view request) {
    CFieldTokenizer fields{std::string(request), '|'};
    int kind = decimalValue(fields.next());
    std::string keyText = fields.next();
    NoticeFields f = readFields(fields, kind);
    // The log line comes before the lookup, so attempts on a missing key are logged too.
    ctx_.log.write(keyText + "키를 가진 공지사항의 수정");
    db::CNoticeMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Composed, [&] {
        if (!openMatching(set, keyFilter(ctx_.site, keyText))) {
            return StoreResult::NotFound;
        }
        set.edit();
        setFields(set, f);
        set.update();
        return StoreResult::Done;
    });
}

StoreResult NoticeOperations::DeleteNotice(std::string_view keyText) {
    ctx_.log.write(std::string(keyText) + "키를 가진 공지사항의 삭제");
    db::CNoticeMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Description, [&] {
        if (!openMatching(set, keyFilter(ctx_.site, keyText))) {
            return StoreResult::NotFound;
        }
        set.deleteRow();
        return StoreResult::Done;
    });
}

StoreResult NoticeOperations::GetNotice(std::string_view keyText, std::string& out) {
    db::CNoticeMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Composed, [&] {
        if (!openMatching(set, keyFilter(ctx_.site, keyText))) {
            return StoreResult::NotFound;
        }
        // The key is echoed as the caller's text, not as the stored BoardItemID.
        out = "|" + std::string(keyText) + "|" + set.Title + "|" + set.UserID + "|" + set.Name +
              "|" + set.WriteDate + "|" + set.Content + "|";
        return StoreResult::Done;
    });
}

}  // namespace orvane::data
