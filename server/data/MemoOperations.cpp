/*
 * Stores memos for absent users and hands them back when the user fetches them. Every write goes
 * through addMemo, which cuts the text and adds a numbered row to the recipient's memos.
 * FetchLeftMemos deletes each row before its entry joins the reply text, and stops once the reply
 * would go over the wire byte limit.
 */
#include "MemoOperations.h"

#include "RecordSetWork.h"
#include "TextFields.h"
#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"
#include "common/db/CLeavedMemoMDBSet.h"
#include "common/db/DbError.h"
#include "server/metrics/ServerMetrics.h"

namespace orvane::data {
namespace {

// The limit counts characters, not bytes. Longer text is cut, never refused.
constexpr std::size_t kMemoCharacters = 4000;

struct Memo {
    std::string senderID;
    std::string senderName;
    std::string sentAt;
    std::string text;
};

// A DbError from addNumbered is not caught here but goes on to the caller's catch, so the
// single-recipient and multi-recipient paths both report it as EngineError.
void addMemo(const OperationContext& ctx, const std::string& recipient, const Memo& memo) {
    std::string text = cutCharacters(memo.text, kMemoCharacters);
    db::CLeavedMemoMDBSet::addNumbered(
        ctx.db, ctx.site, {recipient, memo.senderID, memo.senderName, memo.sentAt, text});
}

}  // namespace

StoreValue<int> MemoOperations::HighestMessageID(std::string_view userID) {
    db::CLeavedMemoMDBSet set(&ctx_.db);
    return runOnRecordSet(ctx_.log, set, ErrorText::Description, [&]() -> StoreValue<int> {
        // With the rows sorted by descending MessageID and only one row fetched, the row that
        // opens is the user's highest.
        set.setSort("MessageID DESC");
        set.setMaxRows(1);
        if (!openMatching(set, userFilter(ctx_.site, userID))) {
            return {StoreResult::NotFound};
        }
        return {StoreResult::Done, set.MessageID};
    });
}

StoreResult MemoOperations::StoreLeftMemo(std::string_view request) {
    CFieldTokenizer fields{std::string(request), '|'};
    std::string recipient = fields.next();
    // A braced initializer evaluates its fields.next() calls from left to right, so the sender ID,
    // name, time and text are taken in request order.
    Memo memo{fields.next(), fields.next(), fields.next(), fields.next()};
    try {
        addMemo(ctx_, recipient, memo);
        return StoreResult::Done;
    } catch (const db::DbError& e) {
        ctx_.log.write(e.composed());
        return StoreResult::EngineError;
    }
}

StoreResult MemoOperations::StoreLeftMemoMulti(std::string_view request, int* stored) {
    CFieldTokenizer fields{std::string(request), '|'};
    int count = decimalValue(fields.next());
    std::string list = fields.next();
    Memo memo{fields.next(), fields.next(), fields.next(), fields.next()};
    try {
        for (const std::string& recipient : listEntries(list, count)) {
            // Example: for the recipients "a", the sender's own ID and an empty entry, one memo is
            // stored, for "a", and *stored grows by 1.
            if (recipient.empty() || recipient == memo.senderID) {
                continue;
            }
            addMemo(ctx_, recipient, memo);
            // The count grows only after a write succeeds, so after EngineError it still matches
            // the memos that stay stored. The count is added to and never reset.
            if (stored != nullptr) {
                ++*stored;
            }
        }
        return StoreResult::Done;
    } catch (const db::DbError& e) {
        ctx_.log.write(e.description());
        return StoreResult::EngineError;
    }
}

StoreResult MemoOperations::FetchLeftMemos(std::string_view userID, std::string& out,
                                           std::size_t maxWireBytes) {
    db::CLeavedMemoMDBSet set(&ctx_.db);
    std::string list;
    std::size_t listWireBytes = 0;
    int count = 0;
    StoreResult result = runOnRecordSet(ctx_.log, set, ErrorText::Description, [&] {
        db::Filter filter = userFilter(ctx_.site, userID);
        filter.push_back({"bRead", std::int64_t{0}});
        if (!openMatching(set, std::move(filter))) {
            return StoreResult::NotFound;
        }
        for (; !set.isEOF(); set.moveNext()) {
            std::string entry = "|" + set.SendedID + "|" + set.SendedName + "|" + set.SendedDate +
                                "|" + set.MemoC + "|" + (set.bMemo ? "1" : "0");
            std::size_t entryWire = CodePage::wireLength(entry);
            // "|" + count + the entries + "|"
            std::size_t whole = 2 + std::to_string(count + 1).size() + listWireBytes + entryWire;
            // Example: after 2 memos worth 100 wire bytes, a 40-byte entry gives whole = 2 + 1
            // (the digits of "3") + 100 + 40 = 143, so with maxWireBytes 140 the loop stops. The
            // count > 0 test always lets the first memo through, even one too long on its own.
            if (count > 0 && whole > maxWireBytes) {
                break;  // the rest waits for the next text
            }
            listWireBytes += entryWire;
            // A memo joins the text only once its row is gone, so that an error never both
            // keeps a memo and delivers it, nor drops one undelivered.
            set.deleteRow();
            list += entry;
            ++count;
        }
        return StoreResult::Done;
    });
    if (result == StoreResult::NotFound) {
        return result;
    }
    // This also counts memos removed before an EngineError, since those reach the caller like
    // delivered ones.
    server::ServerMetrics::instance().memosDelivered(static_cast<std::uint64_t>(count));
    // After EngineError with no memo removed, `out` keeps its old value.
    if (count > 0 || result == StoreResult::Done) {
        out = "|" + std::to_string(count) + list + "|";
    }
    if (result == StoreResult::Done) {
        ctx_.log.write(std::string(userID) + "의 부재중에 받은 메세지송신");
    }
    return result;
}

}  // namespace orvane::data
