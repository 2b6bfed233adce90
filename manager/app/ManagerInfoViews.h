#pragma once
// The information views and the install-notice mail wired into the chart window: the member
// information window with its search (sent on the window's link), the server information box
// and the install commands (queue, dialog, mail thread, notices).
//
// Made on the GUI thread before the window (the mail component is created here, as start-up
// does before the window opens; a failure is told in a box and start-up goes on); attach()
// gives it the window, the parent of its dialogs, before the window starts. Owns the views;
// the window must be attached while they live and is borrowed.

#include <memory>
#include <optional>
#include <string>

#include "common/ComponentFactory.h"
#include "common/HostAddress.h"
#include "common/db/SiteKey.h"
#include "manager/session/InfoViews.h"

class QWidget;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class InstallCommands;
class MemberInfoRequests;

class ManagerInfoViews final : public InfoViews {
  public:
    // `boxes` is borrowed and outlives this object. `addresses` choose the address the install
    // mails and the server box give (never the loopback address the hosting link may use).
    ManagerInfoViews(db::SiteKey site, ui::MessageBoxes& boxes,
                     const MachineAddresses& addresses = MachineAddresses::ofThisMachine());
    ~ManagerInfoViews() override;

    void attach(QWidget* window);

    InstallCommands* install() const { return install_.get(); }
    MemberInfoRequests* memberInfo() const { return requests_.get(); }

    void setSender(Sender send) override { send_ = std::move(send); }
    void showMemberInfo(const hosting::MemberRecord& member) override;
    void memberInfoArrived(const hosting::MemberDetailRecord& detail) override;
    void showServerInfo(const std::string& serverName, const std::string& address) override;
    void installRequested(const ChartNode& departmentOrMember) override;
    void memberAdded(const hosting::MemberRecord& member) override;
    bool transactionCommitted() override;
    void transactionFailed() override;
    void setServer(const std::string& serverName, const std::string& address) override;

  private:
    db::SiteKey site_;
    ui::MessageBoxes& boxes_;
    std::optional<std::string> reachable_;  // empty: no address another computer reaches
    Component mail_;                        // handed to the install commands at attach()
    Sender send_;
    std::unique_ptr<InstallCommands> install_;
    std::unique_ptr<MemberInfoRequests> requests_;
};

}  // namespace orvane::manager
