/*
 * Holds the server's settings under a mutex and moves them to and from the site's single server
 * row. Saving also keeps the root group "00" present and named after the server. Every database
 * step runs on the caller's connection from the OperationContext.
 */
#include "ServerInfo.h"

#include "OrgChart.h"
#include "RecordSetWork.h"
#include "TextFields.h"
#include "common/db/CGroupMDBSet.h"
#include "common/db/CServerInfoMDBSet.h"

namespace orvane::data {
namespace {

void copyInto(db::CServerInfoMDBSet& set, const ServerInfoValues& v) {
    set.GroupVersion = v.GroupVersion;
    set.UserCount = v.UserCount;
    set.ServerName = v.ServerName;
    set.Serial = v.Serial;
    set.Version = v.Version;
    set.Port = v.Port;
}

}  // namespace

// The copy is made under the lock, so callers get a consistent snapshot.
ServerInfoValues ServerInfo::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void ServerInfo::setPort(int port) {
    std::lock_guard lock(mutex_);
    values_.Port = port;
}

void ServerInfo::LoadServerInfo(const OperationContext& ctx) {
    db::CServerInfoMDBSet set(&ctx.db);
    try {
        set.setFilter(siteFilter(site_));
        set.open();
        // The lock is taken only after the open succeeds. Port is not read from the row, so the
        // value set through setPort is kept.
        std::lock_guard lock(mutex_);
        values_.ServerName = set.ServerName;
        values_.UserCount = set.UserCount;
        values_.GroupVersion = set.GroupVersion;
        values_.Version = set.Version;
        values_.Serial = set.Serial;
    } catch (const db::DbError&) {
        // The server keeps what it had; a missing table is reported by the chart load.
    }
    set.close();
}

ServerInfo::SaveResult ServerInfo::SaveServerInfo(const OperationContext& ctx) {
    // Saving works on a snapshot, so the lock is not held during database work. Changes made after
    // this point wait for the next save.
    ServerInfoValues v = values();
    db::CServerInfoMDBSet set(&ctx.db);
    try {
        set.setFilter(siteFilter(site_));
        set.open();
        if (set.recordCount() == 0) {
            set.addNew();
            set.SiteID = site_.siteID;
            set.ServerID = site_.serverID;
            copyInto(set, v);
            set.update();
            set.close();
        } else {
            set.moveLast();
            // With more than one row for the site, nothing is written.
            if (set.recordCount() > 1) {
                set.close();
                ctx.log.write(kDuplicateRowsText);
                return SaveResult::DuplicateRows;
            }
            set.edit();
            copyInto(set, v);
            set.update();
            set.close();
            // A server without a root group gets one below, named after it.
            if (RenameRootGroup(ctx, v.ServerName) == StoreResult::EngineError) {
                return SaveResult::Failed;
            }
        }
        // A newly added row gets its root group here. In the edit path, a NotFound from
        // RenameRootGroup also leads here, so the root is added with the server's name.
        OrgChart::AddRootGroupIfMissing(ctx, v.ServerName);
        return SaveResult::Saved;
    } catch (const db::DbError& e) {
        ctx.log.write(e.composed());
        set.close();
        return SaveResult::Failed;
    }
}

StoreResult ServerInfo::RenameRootGroup(const OperationContext& ctx, std::string_view name) {
    db::CGroupMDBSet set(&ctx.db);
    return runOnRecordSet(ctx.log, set, ErrorText::Composed, [&] {
        db::Filter filter = siteFilter(ctx.site);
        filter.push_back({"GroupID", std::string("00")});
        // NotFound is not an error for the caller: SaveServerInfo then adds the root group.
        if (!openMatching(set, std::move(filter))) {
            return StoreResult::NotFound;
        }
        set.edit();
        set.GroupName = name;
        set.update();
        return StoreResult::Done;
    });
}

}  // namespace orvane::data
