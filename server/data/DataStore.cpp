#include "DataStore.h"

#include "MemberOperations.h"
#include "MemoOperations.h"
#include "NoticeOperations.h"
#include "WatchListOperations.h"

namespace orvane::data {

using Ctx = const OperationContext&;

int DataStore::ReadMemberInfo(MEMBER_INFO& info) {
    return thread_.run([&](Ctx c) { return MemberOperations(c).ReadMemberInfo(info); });
}

int DataStore::WriteMemberInfo(const MEMBER_INFO& info, std::string_view newUserID) {
    return thread_.run([&](Ctx c) { return MemberOperations(c).WriteMemberInfo(info, newUserID); });
}

int DataStore::SetWebLogin(std::string_view userID) {
    return thread_.run([&](Ctx c) { return MemberOperations(c).SetWebLogin(userID); });
}

int DataStore::StoreLeftMemo(std::string_view request) {
    return thread_.run([&](Ctx c) { return MemoOperations(c).StoreLeftMemo(request); });
}

int DataStore::StoreLeftMemoMulti(std::string_view request) {
    return thread_.run([&](Ctx c) { return MemoOperations(c).StoreLeftMemoMulti(request); });
}

int DataStore::FetchLeftMemos(std::string_view userID, std::string& out, std::size_t maxWireBytes) {
    return thread_.run(
        [&](Ctx c) { return MemoOperations(c).FetchLeftMemos(userID, out, maxWireBytes); });
}

int DataStore::HighestMessageID(std::string_view userID) {
    return thread_.run([&](Ctx c) { return MemoOperations(c).HighestMessageID(userID); });
}

int DataStore::ListNotices(std::string& out) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).ListNotices(out); });
}

int DataStore::AddNotice(std::string_view request, int& key) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).AddNotice(request, key); });
}

int DataStore::ModifyNotice(std::string_view request) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).ModifyNotice(request); });
}

int DataStore::DeleteNotice(std::string_view keyText) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).DeleteNotice(keyText); });
}

int DataStore::GetNotice(std::string_view keyText, std::string& out) {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).GetNotice(keyText, out); });
}

int DataStore::HighestNoticeID() {
    return thread_.run([&](Ctx c) { return NoticeOperations(c).HighestNoticeID(); });
}

int DataStore::StoreWatchList(std::string_view request, int& code) {
    return thread_.run([&](Ctx c) { return WatchListOperations(c).StoreWatchList(request, code); });
}

int DataStore::ClearWatchList(std::string_view ownerID, bool watch) {
    return thread_.run(
        [&](Ctx c) { return WatchListOperations(c).ClearWatchList(ownerID, watch); });
}

int DataStore::ReadWatchList(std::string_view request, std::string& out) {
    return thread_.run([&](Ctx c) { return WatchListOperations(c).ReadWatchList(request, out); });
}

bool DataStore::LoadChart(OrgChart& chart, std::string_view serverName) {
    return thread_.run([&](Ctx c) { return chart.LoadChart(c, serverName); });
}

void DataStore::LoadServerInfo(ServerInfo& info) {
    thread_.run([&](Ctx c) { info.LoadServerInfo(c); });
}

ServerInfo::SaveResult DataStore::SaveServerInfo(ServerInfo& info) {
    return thread_.run([&](Ctx c) { return info.SaveServerInfo(c); });
}

int DataStore::RenameRootGroup(std::string_view name) {
    return thread_.run([&](Ctx c) { return ServerInfo::RenameRootGroup(c, name); });
}

}  // namespace orvane::data
