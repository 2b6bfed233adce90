#pragma once
// The data operations of the messenger server, as the protocol handlers call them: each call
// is handed to the store thread, runs there after the ones before it, and returns its result
// to the calling thread, which waits meanwhile. Safe from any thread.
//
// Results are those the handlers expect: 1 success and 0 failure unless stated; "out"
// arguments belong to the caller and are written only while it waits. Texts are UTF-8.
//
// Owns the store thread. Borrows the log, which must outlive it.

#include <filesystem>
#include <string>
#include <string_view>

#include "MEMBER_INFO.h"
#include "OrgChart.h"
#include "ServerInfo.h"
#include "StoreThread.h"

namespace orvane::data {

class DataStore {
  public:
    DataStore(db::DatabaseLocation file, db::SiteKey site, DailyLog& log)
        : thread_(std::move(file), std::move(site), log) {}

    // Members. ReadMemberInfo: 1 when the read ran (info.UserID emptied when the user has no
    // row), 0 on an engine error. WriteMemberInfo: 1 written, 0 no such user or error.
    // SetWebLogin: 1 when the user's row was found and its bWebLogin set, 0 otherwise.
    int ReadMemberInfo(MEMBER_INFO& info);
    int WriteMemberInfo(const MEMBER_INFO& info, std::string_view newUserID);
    int SetWebLogin(std::string_view userID);

    // Left memos. StoreLeftMemo: 1 stored, 0 not. StoreLeftMemoMulti: 1 done, 0 engine error.
    // FetchLeftMemos: 1 memos delivered (also after an engine error), 0 none; it takes only as
    // many as fit maxWireBytes (at least one), the rest stay for the next call.
    // HighestMessageID: highest MessageID, 0 none, -1 engine error.
    // Both return once the memos are committed (several callers' memos share a transaction).
    int StoreLeftMemo(std::string_view request);
    int StoreLeftMemoMulti(std::string_view request);
    // The same two without waiting, for callers that report nothing: the memo is queued and
    // stored before any operation asked for later (a login's fetch of the left memos
    // included); a failure is logged. The caller is held back only while thousands wait.
    void PostLeftMemo(std::string request);
    void PostLeftMemoMulti(std::string request);
    int FetchLeftMemos(std::string_view userID, std::string& out,
                       std::size_t maxWireBytes = static_cast<std::size_t>(-1));
    int HighestMessageID(std::string_view userID);

    // Notices. ListNotices: 1, 0 engine error. AddNotice: 1 added (key set), 0 not.
    // ModifyNotice, DeleteNotice, GetNotice: 1 done/found, 0 no such key or error.
    // HighestNoticeID: highest key, 0 none, -1 engine error.
    int ListNotices(std::string& out);
    int AddNotice(std::string_view request, int& key);
    int ModifyNotice(std::string_view request);
    int DeleteNotice(std::string_view keyText);
    int GetNotice(std::string_view keyText, std::string& out);
    int HighestNoticeID();

    // Watch and block lists. StoreWatchList: the list code, 1 watch list or 3 block list.
    // ClearWatchList, ReadWatchList: 1, 0 engine error.
    int StoreWatchList(std::string_view request, int& code);
    int ClearWatchList(std::string_view ownerID, bool watch);
    int ReadWatchList(std::string_view request, std::string& out);

    // The chart and the server information (see OrgChart and ServerInfo).
    bool LoadChart(OrgChart& chart, std::string_view serverName);
    void LoadServerInfo(ServerInfo& info);
    ServerInfo::SaveResult SaveServerInfo(ServerInfo& info);
    int RenameRootGroup(std::string_view name);

    // Runs any other database work on the store thread.
    template <class F>
    auto run(F&& operation) {
        return thread_.run(std::forward<F>(operation));
    }

  private:
    StoreThread thread_;
};

}  // namespace orvane::data
