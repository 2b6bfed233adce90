#include "OrganisationWriter.h"

#include <cstdio>
#include <optional>

#include "common/Secrets.h"
#include "common/db/CGroupMDBSet.h"
#include "common/db/CMemberMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"
#include "common/db/Database.h"

namespace orvane::tools {
namespace {

db::Filter siteFilter(const db::SiteKey& site) {
    return {{"SiteID", site.siteID}, {"ServerID", site.serverID}};
}

void writeServerInfo(db::Database& db, const db::SiteKey& site, const Organisation& org) {
    db::CServerInfoMDBSet info(&db);
    info.setFilter(siteFilter(site));
    info.open();
    if (info.recordCount() > 0) {
        throw db::DbError(0, "the database already holds server " + site.siteID + "|" +
                                 site.serverID + "; generate into a fresh file");
    }
    info.addNew();
    info.ServerID = site.serverID;
    info.SiteID = site.siteID;
    info.ServerName = org.serverName;
    info.UserCount = org.employees;
    info.Port = org.port;
    info.GroupVersion = "1";
    info.StartDate = db::DbDate::now();
    info.OrderDate = info.StartDate;
    info.bOpen = true;
    info.Version = "0731";
    info.update();
    info.close();
}

void writeGroups(db::Database& db, const db::SiteKey& site, const Organisation& org) {
    db::CGroupMDBSet g(&db);
    g.setMaxRows(1);
    g.open();
    for (int d = -1; d < org.departments; ++d) {
        g.addNew();
        g.ServerID = site.serverID;
        g.SiteID = site.siteID;
        g.GroupID = d < 0 ? "00" : OrganisationWriter::groupID(d);
        char name[32];
        std::snprintf(name, sizeof name, "부서%02d", d + 1);
        g.GroupName = d < 0 ? org.serverName : name;
        g.Position = d + 1;
        g.update();
    }
    g.close();
}

void writeMembers(db::Database& db, const db::SiteKey& site, const Organisation& org) {
    std::optional<std::string> sealed = Secrets::seal(org.password);
    if (!sealed) {
        throw db::DbError(0, "the secret key file cannot be created or read");
    }
    db::CMemberMDBSet m(&db);
    m.setMaxRows(1);
    m.open();
    for (int i = 0; i < org.employees; ++i) {
        std::string id = OrganisationWriter::userID(i);
        m.addNew();
        m.ServerID = site.serverID;
        m.SiteID = site.siteID;
        m.UserID = id;
        m.UserName = "사용자" + id.substr(1);
        m.Passwd = *sealed;
        m.Email = id + "@example.com";
        m.GroupID = OrganisationWriter::groupID(i % org.departments);
        m.Position = i / org.departments + 1;
        m.bOpen = true;
        m.update();
    }
    m.close();
}

}  // namespace

std::string OrganisationWriter::userID(int index) {
    char id[16];
    std::snprintf(id, sizeof id, "u%05d", index + 1);
    return id;
}

std::string OrganisationWriter::groupID(int department) {
    char id[16];
    std::snprintf(id, sizeof id, "00%02d", department + 1);
    return id;
}

bool OrganisationWriter::write(const Organisation& org, std::string& error) {
    if (org.employees < 1 || org.employees > 999999 || org.departments < 1 ||
        org.departments > 99) {
        error = "employees must be 1-999999 and departments 1-99";
        return false;
    }
    if (!std::filesystem::exists(file_)) {
        error = file_.string() + " does not exist; create it with Dbmend --create";
        return false;
    }
    db::Database db(file_);
    try {
        db.execute("BEGIN");
        writeServerInfo(db, site_, org);
        writeGroups(db, site_, org);
        writeMembers(db, site_, org);
        db.execute("COMMIT");
        return true;
    } catch (const db::DbError& e) {
        error = e.description();
        try {
            db.execute("ROLLBACK");
        } catch (const db::DbError&) {
            // The transaction never began; nothing to undo.
        }
        return false;
    }
}

}  // namespace orvane::tools
