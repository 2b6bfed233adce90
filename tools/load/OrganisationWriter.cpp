/*
 * Checks the organisation's size and opens the database. Inside one transaction it refuses a site
 * that already has a server row, then adds the server row, the groups and the members. A DbError
 * anywhere skips the commit and comes back as the error text.
 */
#include "OrganisationWriter.h"

#include <cstdio>
#include <optional>

#include "common/Secrets.h"
#include "common/db/CServerInfoMDBSet.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Transaction.h"

namespace orvane::tools {
namespace {

db::Filter siteFilter(const db::SiteKey& site) {
    return {{"SiteID", site.siteID}, {"ServerID", site.serverID}};
}

// Refuses a file that already serves the site: generating adds to a fresh file only.
void requireNoServer(db::Database& db, const db::SiteKey& site) {
    db::CServerInfoMDBSet info(&db);
    info.setFilter(siteFilter(site));
    info.open();
    if (info.recordCount() > 0) {
        throw db::DbError(0, "the database already holds server " + site.siteID + "|" +
                                 site.serverID + "; generate into a fresh file");
    }
    info.close();
}

void writeOrganisation(db::Database& db, const db::SiteKey& site, const Organisation& org) {
    // Sealed once; every member gets the same sealed password.
    std::optional<std::string> sealed = Secrets::seal(org.password);
    if (!sealed) {
        throw db::DbError(0, "the secret key file cannot be created or read");
    }
    db::OrganisationRows rows(db, site);
    db::ServerRow server;
    server.serverName = org.serverName;
    server.userCount = org.employees;
    server.port = org.port;
    server.groupVersion = "1";
    server.startDate = db::DbDate::now();
    server.open = true;
    rows.addServerInfo(server);
    // The root group "00" takes order 0, and the departments take 1 onward.
    rows.addGroup("00", org.serverName, 0);
    for (int d = 0; d < org.departments; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "부서%02d", d + 1);
        rows.addGroup(OrganisationWriter::groupID(d), name, d + 1);
    }
    for (int i = 0; i < org.employees; ++i) {
        db::MemberRow m;
        m.userID = OrganisationWriter::userID(i);
        // The name reuses the digits of the user ID after its leading letter.
        m.userName = "사용자" + m.userID.substr(1);
        m.passwd = *sealed;
        m.email = m.userID + "@example.com";
        // Members go round-robin over the departments, and their position counts the full rounds
        // before them. With 50 departments, employee 120 becomes u00121 in group 0021 at position
        // 3.
        m.groupID = OrganisationWriter::groupID(i % org.departments);
        m.position = i / org.departments + 1;
        rows.addMember(m);
    }
}

}  // namespace

std::string OrganisationWriter::userID(int index) {
    char id[16];
    // Index 0 gives "u00001"; past 99999 the number takes six digits.
    std::snprintf(id, sizeof id, "u%05d", index + 1);
    return id;
}

std::string OrganisationWriter::groupID(int department) {
    char id[16];
    // Department 0 gives "0001".
    std::snprintf(id, sizeof id, "00%02d", department + 1);
    return id;
}

bool OrganisationWriter::write(const Organisation& org, std::string& error) {
    // These bounds keep user IDs to at most six digits and department codes to two.
    if (org.employees < 1 || org.employees > 999999 || org.departments < 1 ||
        org.departments > 99) {
        error = "employees must be 1-999999 and departments 1-99";
        return false;
    }
    // Only a missing SQLite file is refused here, before the database is opened.
    if (file_.engine == db::Engine::Sqlite && !std::filesystem::exists(file_.file)) {
        error = file_.file.string() + " does not exist; create it with Dbmend --create";
        return false;
    }
    db::Database db(file_);
    try {
        db::Transaction transaction(db);
        requireNoServer(db, site_);
        writeOrganisation(db, site_, org);
        transaction.commit();
        return true;
    } catch (const db::DbError& e) {
        error = e.description();
        return false;
    }
}

}  // namespace orvane::tools
