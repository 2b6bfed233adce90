#pragma once
// The seam between the chart session and the information views and install-notice mail: the
// session handles the selection checks and the edit transaction, and hands these moments
// over. An implementation owns its own windows and queue; it sends its member search through
// the sender the session gives it (the hosting link). Called on the GUI thread; a node is
// borrowed for the length of the call, records are copies the callee keeps.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/protocol/ChartRecords.h"
#include "manager/chart/ChartNode.h"

namespace orvane::manager {

class InfoViews {
  public:
    // Writes a whole hosting packet on the link; false when there is no link.
    using Sender = std::function<bool(std::string_view packet)>;

    virtual ~InfoViews() = default;

    // Given once, before the session starts.
    virtual void setSender(Sender send) = 0;
    // 사용자 정보보기 on `member`: ask Pellmar (SEARCH_MEMBER) and open the member window.
    virtual void showMemberInfo(const hosting::MemberRecord& member) = 0;
    // The reply to SEARCH_MEMBER.
    virtual void memberInfoArrived(const hosting::MemberDetailRecord& detail) = 0;
    // 서버 정보보기, with the server name of the last load and this machine's address.
    virtual void showServerInfo(const std::string& serverName, const std::string& address) = 0;
    // 설치파일전송 on a department (its members below it, as the tree shows them) or on one
    // member.
    virtual void installRequested(const ChartNode& departmentOrMember) = 0;
    // A member was added in the edit transaction (with its password, for the notice).
    virtual void memberAdded(const hosting::MemberRecord& member) = 0;
    // LOAD_OK: the edit transaction was committed. False when nothing waits to be mailed (the
    // window then says the data were saved).
    virtual bool transactionCommitted() = 0;
    // LOAD_FAILED, or the link lost in edit mode: the session's changes were not stored, and
    // the members it added are not to be mailed.
    virtual void transactionFailed() = 0;
    // The names the notices and the mails use.
    virtual void setServer(const std::string& serverName, const std::string& address) = 0;
};

// Until the views are wired in: nothing is shown or queued.
class NoInfoViews final : public InfoViews {
  public:
    void setSender(Sender) override {}
    void showMemberInfo(const hosting::MemberRecord&) override {}
    void memberInfoArrived(const hosting::MemberDetailRecord&) override {}
    void showServerInfo(const std::string&, const std::string&) override {}
    void installRequested(const ChartNode&) override {}
    void memberAdded(const hosting::MemberRecord&) override {}
    bool transactionCommitted() override { return false; }
    void transactionFailed() override {}
    void setServer(const std::string&, const std::string&) override {}
};

}  // namespace orvane::manager
