/*
 * Writes one server's ServerInfo, group and member rows through the record sets, stamping every
 * row with the writer's server and site keys. The group and member sets are opened on first use
 * and stay open across calls. The ServerInfo set is opened and closed within each call.
 */
#include "OrganisationRows.h"

#include <utility>

#include "CServerInfoMDBSet.h"

namespace orvane::db {
namespace {

// Opens a set for adding rows: one row read at most, whatever the table holds.
void openForAdding(RecordSet& set) {
    // An already open set is reused as it is, so the group and member sets open only once for each
    // writer.
    if (!set.isOpen()) {
        // The limit is set before open() so that the query run by open() reads one row at most,
        // however large the table is.
        set.setMaxRows(1);
        set.open();
    }
}

}  // namespace

OrganisationRows::OrganisationRows(Database& db, SiteKey site)
    : db_(db), site_(std::move(site)), groups_(&db), members_(&db) {}

void OrganisationRows::addServerInfo(const ServerRow& row) {
    CServerInfoMDBSet info(&db_);
    openForAdding(info);
    info.addNew();
    info.ServerID = site_.serverID;
    info.SiteID = site_.siteID;
    info.ServerName = row.serverName;
    info.UserCount = row.userCount;
    info.Port = row.port;
    info.GroupVersion = row.groupVersion;
    info.IPAddr = row.ipAddr;
    info.StartDate = row.startDate;
    // OrderDate is given the same start date, so both columns are empty together or set together.
    info.OrderDate = row.startDate;
    info.bOpen = row.open;
    info.Version = "0731";
    info.update();
    // The ServerInfo set is closed after its single row; a later call opens a fresh one.
    info.close();
}

void OrganisationRows::addGroup(const std::string& groupID, const std::string& name, int position) {
    openForAdding(groups_);
    groups_.addNew();
    groups_.ServerID = site_.serverID;
    groups_.SiteID = site_.siteID;
    groups_.GroupID = groupID;
    groups_.GroupName = name;
    groups_.Position = position;
    groups_.update();
}

void OrganisationRows::addMember(const MemberRow& row) {
    openForAdding(members_);
    members_.addNew();
    members_.ServerID = site_.serverID;
    members_.SiteID = site_.siteID;
    members_.UserID = row.userID;
    members_.UserName = row.userName;
    members_.Passwd = row.passwd;
    members_.Email = row.email;
    members_.GroupID = row.groupID;
    members_.Position = row.position;
    // Every added member is stored as open, whatever the MemberRow holds.
    members_.bOpen = true;
    members_.bWritePublicMsg = row.mayPost;
    members_.Hp_Bp = row.hpBp;
    members_.IPAddr = row.ipAddr;
    members_.update();
}

}  // namespace orvane::db
