#pragma once
// Adds the rows that make up one server's organisation — its server information row, its
// groups and its members — through the record sets, each row written at once (the caller
// brackets them in a transaction when it wants all or nothing). Used by Dbmend's demo data,
// the load generator and the end-to-end tests' seed data, so that all three write rows the
// way the server reads them.
//
// Values are stored as given: a caller that wants a sealed password seals it first. Throws
// DbError. Not thread-safe: one writer on one thread; the connection is borrowed.

#include <string>

#include "CGroupMDBSet.h"
#include "CMemberMDBSet.h"
#include "Database.h"
#include "DbValue.h"
#include "SiteKey.h"

namespace orvane::db {

// The ServerInfo columns a new server sets; the others keep their empty values.
struct ServerRow {
    std::string serverName;
    int userCount = 0;
    int port = 9201;
    std::string groupVersion;
    std::string ipAddr;  // empty: none recorded
    DbDate startDate;    // empty: none; OrderDate takes the same value
    bool open = false;   // bOpen
};

// The Member columns a new member sets; bOpen is always set.
struct MemberRow {
    std::string userID;
    std::string userName;
    std::string passwd;  // the stored form
    std::string email;
    std::string groupID;
    int position = 0;
    bool mayPost = false;  // bWritePublicMsg
    std::string hpBp;
    std::string ipAddr;
};

class OrganisationRows {
  public:
    // db: borrowed for the writer's lifetime.
    OrganisationRows(Database& db, SiteKey site);
    OrganisationRows(const OrganisationRows&) = delete;
    OrganisationRows& operator=(const OrganisationRows&) = delete;

    // The server's ServerInfo row, Version "0731" (the layout the server expects).
    void addServerInfo(const ServerRow& row);
    void addGroup(const std::string& groupID, const std::string& name, int position);
    void addMember(const MemberRow& row);

  private:
    Database& db_;
    SiteKey site_;
    CGroupMDBSet groups_;
    CMemberMDBSet members_;
};

}  // namespace orvane::db
