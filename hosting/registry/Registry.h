#pragma once
// The register of hosted servers: the ServerInfo rows of this machine and what belongs to a
// server's row elsewhere (its root group, its chart version, the cascade of a delete).
//
// A Registry is made for one operation or a few on one thread, over that thread's database
// connection (borrowed). Every database error is written to the log with the database's
// description and reported as a failed result; nothing throws. Every key reaches the database
// as a bound value.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/db/Database.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/registry/ServerRules.h"

namespace orvane::hosting {

class Registry {
  public:
    using LogFn = std::function<void(std::string_view)>;

    // hostAddress: this machine's address; rows are written with it and lists select by it.
    Registry(db::Database& db, std::string hostAddress, LogFn log);

    const std::string& hostAddress() const { return hostAddress_; }

    // The highest Port of this machine's rows plus one (9201 for the first server).
    std::optional<int> nextPort();
    // Inserts the row: the record's values, the fixed values of a new server, IPAddr = host.
    // The resident registration number (Inumber) is stored sealed.
    bool addServer(const ServerRecord& record);
    // A new server as every path registers it, in one transaction: refused when its keys are
    // registered already, else its row on the next port (written into the record) and its
    // root group. Nothing when registered, else the reason (a refusal's message or the
    // database error). The record's own values are the caller's to check first
    // (rules::checkServerRecord).
    std::optional<std::string> registerServer(ServerRecord& record);
    // What the register refuses: keys registered already (adding), or a port that another
    // server of this machine uses (modifying; an unchanged port passes). A database error is
    // a problem too, with its description.
    std::optional<FormProblem> registrationProblem(const ServerRecord& record, bool adding);
    // The row with both keys; administrator fields empty, Inumber masked. Nothing when missing
    // or on error.
    std::optional<ServerRecord> readServer(const std::string& siteID, const std::string& serverID);
    // Overwrites name, user count, port, telephone, e-mail, Inumber, dates and IPAddr of the
    // row the record's keys name; false when no row matches. A masked Inumber (as a read gave
    // it) keeps the stored one; another is stored sealed.
    bool modifyServer(const ServerRecord& record);
    // Deletes the server's rows from Notice, GroupTbl, Antenna, LeavedMemo, Member, ServerInfo,
    // MemberBackup and GroupBackup in this order, stopping at the first failure (rows already
    // deleted stay deleted).
    bool deleteServerRows(const std::string& siteID, const std::string& serverID);

    bool addRootGroup(const std::string& siteID, const std::string& serverID,
                      const std::string& serverName);
    // False when the server has no root group.
    bool renameRootGroup(const std::string& siteID, const std::string& serverID,
                         const std::string& serverName);
    void clearPid(const std::string& siteID, const std::string& serverID);
    // GroupVersion + 1 (empty counts as 0).
    bool bumpGroupVersion(const std::string& siteID, const std::string& serverID);
    // The row's name and user count; nothing when missing or on error.
    std::optional<std::pair<std::string, int>> serverSummary(const std::string& siteID,
                                                             const std::string& serverID);

    // With a site: its rows of this machine whose bOpen is set; without: every row of this
    // machine. In table order. Nothing on a database error.
    std::optional<std::vector<ServerRecord>> listServers(const std::string& siteID);
    // This machine's open rows: of every site when allSites, else of the one site.
    std::optional<std::vector<ServerRecord>> openServers(const std::string& siteID, bool allSites);
    // The open rows of a site on this machine, only the one server when serverID is not empty.
    std::optional<std::vector<ServerRecord>> noticeTargets(const std::string& siteID,
                                                           const std::string& serverID);

    // The last database error's description (empty when none).
    const std::string& lastError() const { return lastError_; }

  private:
    template <class F>
    bool guarded(F f);
    std::optional<std::vector<ServerRecord>> select(const std::string& where,
                                                    const std::vector<db::DbValue>& values);

    db::Database& db_;
    const std::string hostAddress_;
    const LogFn log_;
    std::string lastError_;
};

}  // namespace orvane::hosting
