#include "MemoOperations.h"

#include "TextFields.h"
#include "common/CFieldTokenizer.h"
#include "common/db/CLeavedMemoMDBSet.h"

namespace orvane::data {
namespace {

constexpr std::size_t kMemoCharacters = 4000;

struct Memo {
    std::string senderID;
    std::string senderName;
    std::string sentAt;
    std::string text;
};

void addMemo(db::CLeavedMemoMDBSet& set, const db::SiteKey& site, const std::string& recipient,
             int messageID, const Memo& memo) {
    set.addNew();
    set.ServerID = site.serverID;
    set.SiteID = site.siteID;
    set.UserID = recipient;
    set.MessageID = messageID;
    set.SendedID = memo.senderID;
    set.SendedName = memo.senderName;
    set.SendedDate = memo.sentAt;
    set.MemoC = cutCharacters(memo.text, kMemoCharacters);
    set.bRead = false;
    set.bMemo = true;
    set.update();
}

}  // namespace

int MemoOperations::HighestMessageID(std::string_view userID) {
    db::CLeavedMemoMDBSet set(&ctx_.db);
    try {
        set.setFilter(userFilter(ctx_.site, userID));
        set.setSort("MessageID DESC");
        set.setMaxRows(1);
        set.open();
        int highest = set.recordCount() == 0 ? 0 : set.MessageID;
        set.close();
        return highest;
    } catch (const db::DbError& e) {
        ctx_.log.write(e.description());
        set.close();
        return -1;
    }
}

int MemoOperations::StoreLeftMemo(std::string_view request) {
    CFieldTokenizer fields{std::string(request), '|'};
    std::string recipient = fields.next();
    Memo memo{fields.next(), fields.next(), fields.next(), fields.next()};
    int highest = HighestMessageID(recipient);
    if (highest == -1) {
        return 0;
    }
    db::CLeavedMemoMDBSet set(&ctx_.db);
    try {
        set.setFilter(userFilter(ctx_.site, recipient));
        set.setMaxRows(1);
        set.open();
        addMemo(set, ctx_.site, recipient, highest + 1, memo);
        set.close();
        return 1;
    } catch (const db::DbError& e) {
        ctx_.log.write(e.composed());
        set.close();
        return 0;
    }
}

int MemoOperations::StoreLeftMemoMulti(std::string_view request) {
    CFieldTokenizer fields{std::string(request), '|'};
    int count = decimalValue(fields.next());
    std::string list = fields.next();
    Memo memo{fields.next(), fields.next(), fields.next(), fields.next()};
    db::CLeavedMemoMDBSet set(&ctx_.db);
    try {
        set.setMaxRows(1);
        set.setSort("MessageID DESC");
        for (const std::string& recipient : listEntries(list, count)) {
            if (recipient.empty() || recipient == memo.senderID) {
                continue;
            }
            set.setFilter(userFilter(ctx_.site, recipient));
            set.requery();
            int highest = set.recordCount() == 0 ? 0 : set.MessageID;
            addMemo(set, ctx_.site, recipient, highest + 1, memo);
        }
        set.close();
        return 1;
    } catch (const db::DbError& e) {
        ctx_.log.write(e.description());
        set.close();
        return 0;
    }
}

int MemoOperations::FetchLeftMemos(std::string_view userID, std::string& out) {
    db::CLeavedMemoMDBSet set(&ctx_.db);
    std::string list;
    int count = 0;
    try {
        db::Filter filter = userFilter(ctx_.site, userID);
        filter.push_back({"bRead", std::int64_t{0}});
        set.setFilter(std::move(filter));
        set.open();
        if (set.recordCount() == 0) {
            set.close();
            return 0;
        }
        for (; !set.isEOF(); set.moveNext()) {
            std::string entry = "|" + set.SendedID + "|" + set.SendedName + "|" + set.SendedDate +
                                "|" + set.MemoC + "|" + (set.bMemo ? "1" : "0");
            // A memo joins the text only once its row is gone, so that an error never both
            // keeps a memo and delivers it, nor drops one undelivered.
            set.deleteRow();
            list += entry;
            ++count;
        }
        set.close();
    } catch (const db::DbError& e) {
        ctx_.log.write(e.description());
        set.close();
        if (count > 0) {
            out = "|" + std::to_string(count) + list + "|";
        }
        return 1;
    }
    out = "|" + std::to_string(count) + list + "|";
    ctx_.log.write(std::string(userID) + "의 부재중에 받은 메세지송신");
    return 1;
}

}  // namespace orvane::data
