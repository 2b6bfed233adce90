/*
 * Implements the chart window's information hooks. It converts chart members and departments into
 * install entries, forwards member-information requests and replies, shows the server box and
 * feeds the install commands. The object is constructed holding a mail component. attach() moves
 * that component into the install commands and creates the member-information requests. Until
 * attach(), every hook does nothing and transactionCommitted returns false.
 */
#include "ManagerInfoViews.h"

#include "manager/info/MemberInfoRequests.h"
#include "manager/info/ServerInfoBox.h"
#include "manager/install/InstallCommands.h"
#include "manager/install/MailComponent.h"

namespace orvane::manager {

namespace {

InstallEntry entryOf(const hosting::MemberRecord& m) {
    InstallEntry e;
    e.UserName = m.userName;
    e.UserID = m.userID;
    e.Passwd = m.passwd;
    e.Email = m.email;
    // Any non-zero sex value maps to female and zero to male, the same split ChartNode::image
    // uses.
    e.sex = m.sex != 0 ? InstallEntry::Sex::Female : InstallEntry::Sex::Male;
    return e;
}

// A department as the tree shows it: its members first, then its sub-departments.
InstallDepartment departmentOf(const ChartNode& node) {
    InstallDepartment d;
    for (const auto& child : node.children) {
        if (child->isMember()) {
            d.members.push_back(entryOf(child->member));
        } else {
            // The recursion walks the whole subtree and keeps the tree's order at every level.
            d.children.push_back(departmentOf(*child));
        }
    }
    return d;
}

}  // namespace

ManagerInfoViews::ManagerInfoViews(db::SiteKey site, ui::MessageBoxes& boxes,
                                   const MachineAddresses& addresses)
    : site_(std::move(site)),
      boxes_(boxes),
      reachable_(reachableAddress(addresses)),
      mail_(MailComponent::create(boxes)) {}

ManagerInfoViews::~ManagerInfoViews() = default;

void ManagerInfoViews::attach(QWidget* window) {
    // mail_ is moved out here, so it is empty after the first attach.
    install_ = std::make_unique<InstallCommands>(std::move(mail_), InstallCommands::Options{},
                                                 boxes_, window);
    requests_ = std::make_unique<MemberInfoRequests>(
        [this](std::string_view packet) { return send_ && send_(packet); }, site_, window);
}

void ManagerInfoViews::showMemberInfo(const hosting::MemberRecord& member) {
    if (requests_) {
        requests_->show(QString::fromStdString(member.userName), member.userID);
    }
}

void ManagerInfoViews::memberInfoArrived(const hosting::MemberDetailRecord& detail) {
    if (requests_) {
        requests_->reply(detail);
    }
}

// The window knows the address its hosting link uses, which may be loopback; what is shown and
// mailed is the address another computer reaches.
void ManagerInfoViews::showServerInfo(const std::string& serverName, const std::string&) {
    // Without a reachable address, the box shows a note naming the setting to configure instead of
    // showing a loopback address.
    std::string address =
        reachable_.value_or(std::string("(설정 필요: ") + kHostAddressSettingText + ")");
    ServerInfoBox::show(boxes_, serverName, address,
                        ServerInfoBox::storedPort(db::DatabaseLocation::configured(), site_));
}

void ManagerInfoViews::installRequested(const ChartNode& node) {
    if (!install_) {
        return;
    }
    if (node.isMember()) {
        install_->queueMember(entryOf(node.member));
    } else {
        install_->queueDepartment(departmentOf(node));
    }
}

void ManagerInfoViews::memberAdded(const hosting::MemberRecord& member) {
    if (install_) {
        install_->appendMember(entryOf(member));
    }
}

bool ManagerInfoViews::transactionCommitted() {
    if (!install_) {
        return false;
    }
    install_->transactionCommitted();  // message 200, or the install dialog
    // Returning true tells the caller the commit was handled here.
    return true;
}

void ManagerInfoViews::transactionFailed() {
    if (install_) {
        install_->transactionFailed();
    }
}

void ManagerInfoViews::setServer(const std::string& serverName, const std::string&) {
    if (install_) {
        // A hosted server listens on the port of its row; the mails tell the members that one.
        const int port = ServerInfoBox::storedPort(db::DatabaseLocation::configured(), site_);
        install_->setServer(
            {serverName, reachable_.value_or(""), port > 0 ? std::to_string(port) : "9201"});
    }
}

}  // namespace orvane::manager
