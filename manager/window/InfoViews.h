#pragma once
// The seam between the chart window and the information views and install-notice mail: the
// window handles the menus, the selection checks, the hosting link and the edit transaction,
// and hands these moments over. An implementation owns its own windows and queue. Called on
// the GUI thread; the records are copies the callee may keep.

#include <string>
#include <vector>

#include "hosting/protocol/ChartRecords.h"

namespace orvane::manager {

class InfoViews {
  public:
    virtual ~InfoViews() = default;

    // 사용자 정보보기 on `member`: SEARCH_MEMBER has been sent; open the member window.
    virtual void showMemberInfo(const hosting::MemberRecord& member) = 0;
    // The reply to SEARCH_MEMBER.
    virtual void memberInfoArrived(const hosting::MemberDetailRecord& detail) = 0;
    // 서버 정보보기, with the server name of the last load and this machine's address.
    virtual void showServerInfo(const std::string& serverName, const std::string& address) = 0;
    // 설치파일전송 on a department (its members, depth-first in display order) or on one
    // member (`oneMember`).
    virtual void installRequested(const std::vector<hosting::MemberRecord>& members,
                                  bool oneMember) = 0;
    // A member was added in the edit transaction (with its password, for the notice).
    virtual void memberAdded(const hosting::MemberRecord& member) = 0;
    // LOAD_OK: the edit transaction was committed. False when nothing waits to be mailed (the
    // window then says the data were saved).
    virtual bool transactionCommitted() = 0;
    // The names the notices and the mails use.
    virtual void setServer(const std::string& serverName, const std::string& address) = 0;
};

// Until the views are wired in: nothing is shown or queued.
class NoInfoViews final : public InfoViews {
  public:
    void showMemberInfo(const hosting::MemberRecord&) override {}
    void memberInfoArrived(const hosting::MemberDetailRecord&) override {}
    void showServerInfo(const std::string&, const std::string&) override {}
    void installRequested(const std::vector<hosting::MemberRecord>&, bool) override {}
    void memberAdded(const hosting::MemberRecord&) override {}
    bool transactionCommitted() override { return false; }
    void setServer(const std::string&, const std::string&) override {}
};

}  // namespace orvane::manager
