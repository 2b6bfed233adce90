/*
 * Offers each data operation as a call that hands a lambda to the store thread, where it gets the
 * OperationContext and calls one operation class. Most calls use run and wait for the result, so
 * the lambdas capture arguments by reference. Memo stores use runGrouped, so that several callers
 * share a transaction. The post variants use postGrouped and return at once: they copy the request
 * into the lambda and report the result through a second callback. Stored memos are counted in
 * ServerMetrics, and a call that does not end in Done counts as none.
 */
#include "DataStore.h"

#include <memory>

#include "MemberOperations.h"
#include "MemoOperations.h"
#include "NoticeOperations.h"
#include "WatchListOperations.h"
#include "server/metrics/ServerMetrics.h"

namespace orvane::data {

using Ctx = const OperationContext&;

StoreResult DataStore::ReadMemberInfo(MEMBER_INFO& info) {
    return thread_.run([&](Ctx c) { return MemberOperations(c).ReadMemberInfo(info); });
}

StoreResult DataStore::WriteMemberInfo(const MEMBER_INFO& info, std::string_view newUserID) {
    return thread_.run([&](Ctx c) { return MemberOperations(c).WriteMemberInfo(info, newUserID); });
}

StoreResult DataStore::SetWebLogin(std::string_view userID) {
    return thread_.run([&](Ctx c) { return MemberOperations(c).SetWebLogin(userID); });
}

// Left memos come in crowds (every sender to an absent user): they share transactions, and
// count as stored only once committed.
StoreResult DataStore::StoreLeftMemo(std::string_view request) {
    StoreResult stored =
        thread_.runGrouped([&](Ctx c) { return MemoOperations(c).StoreLeftMemo(request); });
    // A single memo adds one to the metric only when the result is Done.
    server::ServerMetrics::instance().memoStored(stored == StoreResult::Done ? 1 : 0);
    return stored;
}

StoreResult DataStore::StoreLeftMemoMulti(std::string_view request) {
    int stored = 0;
    StoreResult result = thread_.runGrouped([&](Ctx c) {
        // The count starts from zero each time the operation runs, and only its final value is
        // used.
        stored = 0;
        return MemoOperations(c).StoreLeftMemoMulti(request, &stored);
    });
    // A failed result reports zero, even if the operation had counted some memos.
    server::ServerMetrics::instance().memoStored(result == StoreResult::Done ? stored : 0);
    return result;
}

void DataStore::PostLeftMemo(std::string request) {
    // The request is moved into the lambda because this call returns before the operation runs.
    thread_.postGrouped(
        [request = std::move(request)](Ctx c) { return MemoOperations(c).StoreLeftMemo(request); },
        [](StoreResult stored) {
            server::ServerMetrics::instance().memoStored(stored == StoreResult::Done ? 1 : 0);
        });
}

void DataStore::PostLeftMemoMulti(std::string request) {
    // A shared count, because the operation and the completion callback are separate lambdas that
    // both outlive this call.
    auto stored = std::make_shared<int>(0);
    thread_.postGrouped(
        [request = std::move(request), stored](Ctx c) {
            *stored = 0;
            return MemoOperations(c).StoreLeftMemoMulti(request, stored.get());
        },
        [stored](StoreResult result) {
            // Reads the count the operation left, once its result is known.
            server::ServerMetrics::instance().memoStored(result == StoreResult::Done ? *stored : 0);
        });
}

StoreResult DataStore::FetchLeftMemos(std::string_view userID, std::string& out,
                                      std::size_t maxWireBytes) {
    // The default limit is the largest size_t, so without one no memo is held back.
    return thread_.run(
        [&](Ctx c) { return MemoOperations(c).FetchLeftMemos(userID, out, maxWireBytes); });
}

StoreValue<int> DataStore::HighestMessageID(std::string_view userID) {
    return thread_.run([&](Ctx c) { return MemoOperations(c).HighestMessageID(userID); });
}

StoreResult DataStore::ListNotices(std::string& out) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).ListNotices(out); });
}

StoreResult DataStore::AddNotice(std::string_view request, int& key) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).AddNotice(request, key); });
}

StoreResult DataStore::ModifyNotice(std::string_view request) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).ModifyNotice(request); });
}

StoreResult DataStore::DeleteNotice(std::string_view keyText) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).DeleteNotice(keyText); });
}

StoreResult DataStore::GetNotice(std::string_view keyText, std::string& out) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).GetNotice(keyText, out); });
}

StoreValue<int> DataStore::HighestNoticeID() {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).HighestNoticeID(); });
}

StoreResult DataStore::StoreWatchList(std::string_view request, bool& watch) {
    return thread_.run(
        [&](Ctx c) { return WatchListOperations(c).StoreWatchList(request, watch); });
}

StoreResult DataStore::ClearWatchList(std::string_view ownerID, bool watch) {
    return thread_.run(
        [&](Ctx c) { return WatchListOperations(c).ClearWatchList(ownerID, watch); });
}

StoreResult DataStore::ReadWatchList(std::string_view request, std::string& out) {
    return thread_.run([&](Ctx c) { return WatchListOperations(c).ReadWatchList(request, out); });
}

bool DataStore::LoadChart(OrgChart& chart, std::string_view serverName) {
    // The chart loads itself; the store thread only provides the context.
    return thread_.run([&](Ctx c) { return chart.LoadChart(c, serverName); });
}

void DataStore::LoadServerInfo(ServerInfo& info) {
    thread_.run([&](Ctx c) { info.LoadServerInfo(c); });
}

ServerInfo::SaveResult DataStore::SaveServerInfo(ServerInfo& info) {
    return thread_.run([&](Ctx c) { return info.SaveServerInfo(c); });
}

StoreResult DataStore::RenameRootGroup(std::string_view name) {
    // Renaming works on ServerInfo's static function, not on a loaded ServerInfo.
    return thread_.run([&](Ctx c) { return ServerInfo::RenameRootGroup(c, name); });
}

}  // namespace orvane::data
