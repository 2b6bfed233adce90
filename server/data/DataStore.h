#pragma once
// The data operations of the messenger server, as the protocol handlers call them: each call
// is handed to the store thread, runs there after the ones before it, and returns its result
// to the calling thread, which waits meanwhile. Safe from any thread.
//
// Every operation reports a StoreResult (or a StoreValue), with the meanings listed in the
// operation classes (MemberOperations, MemoOperations, NoticeOperations, WatchListOperations);
// the handlers turn it into the numbers of their replies. "Out" arguments belong to the caller
// and are written only while it waits. Texts are UTF-8.
//
// Owns the store thread. Borrows the log, which must outlive it.

#include <filesystem>
#include <string>
#include <string_view>

#include "MEMBER_INFO.h"
#include "OrgChart.h"
#include "ServerInfo.h"
#include "StoreResult.h"
#include "StoreThread.h"

namespace orvane::data {

class DataStore {
  public:
    DataStore(db::DatabaseLocation file, db::SiteKey site, DailyLog& log)
        : thread_(std::move(file), std::move(site), log) {}

    // Members. ReadMemberInfo: Done, NotFound (info.UserID emptied), EngineError, SecretError.
    // WriteMemberInfo: Done, NotFound, EngineError, SecretError. SetWebLogin: Done, NotFound,
    // EngineError.
    StoreResult ReadMemberInfo(MEMBER_INFO& info);
    StoreResult WriteMemberInfo(const MEMBER_INFO& info, std::string_view newUserID);
    StoreResult SetWebLogin(std::string_view userID);

    // Left memos. StoreLeftMemo, StoreLeftMemoMulti: Done, EngineError; both return once the
    // memos are committed (several callers' memos share a transaction).
    StoreResult StoreLeftMemo(std::string_view request);
    StoreResult StoreLeftMemoMulti(std::string_view request);
    // The same two without waiting, for callers that report nothing: the memo is queued and
    // stored before any operation asked for later (a login's fetch of the left memos
    // included); a failure is logged. The caller is held back only while thousands wait.
    void PostLeftMemo(std::string request);
    void PostLeftMemoMulti(std::string request);
    // Done, NotFound, EngineError (after which `out` may still hold memos already removed,
    // which must be delivered); it takes only as many as fit maxWireBytes (at least one), the
    // rest stay for the next call.
    StoreResult FetchLeftMemos(std::string_view userID, std::string& out,
                               std::size_t maxWireBytes = static_cast<std::size_t>(-1));
    StoreValue<int> HighestMessageID(std::string_view userID);

    // Notices. ListNotices, AddNotice (key set): Done, EngineError. ModifyNotice, DeleteNotice,
    // GetNotice: Done, NotFound (no such key), EngineError. HighestNoticeID: the highest key,
    // NotFound when there is no notice, EngineError.
    StoreResult ListNotices(std::string& out);
    StoreResult AddNotice(std::string_view request, int& key);
    StoreResult ModifyNotice(std::string_view request);
    StoreResult DeleteNotice(std::string_view keyText);
    StoreResult GetNotice(std::string_view keyText, std::string& out);
    StoreValue<int> HighestNoticeID();

    // Watch and block lists: Done, EngineError. StoreWatchList sets `watch` to the list the
    // request names, also when the engine fails.
    StoreResult StoreWatchList(std::string_view request, bool& watch);
    StoreResult ClearWatchList(std::string_view ownerID, bool watch);
    StoreResult ReadWatchList(std::string_view request, std::string& out);

    // The chart and the server information (see OrgChart and ServerInfo).
    bool LoadChart(OrgChart& chart, std::string_view serverName);
    void LoadServerInfo(ServerInfo& info);
    ServerInfo::SaveResult SaveServerInfo(ServerInfo& info);
    StoreResult RenameRootGroup(std::string_view name);

    // Runs any other database work on the store thread.
    template <class F>
    auto run(F&& operation) {
        return thread_.run(std::forward<F>(operation));
    }

  private:
    StoreThread thread_;
};

}  // namespace orvane::data
