/*
 * Sets every member of this site and server to offline with one parameterised UPDATE, and returns
 * how many rows it changed.
 */
#include "OnlineReset.h"

#include "common/db/SqlDialect.h"

namespace orvane::data {

int MarkAllMembersOffline(const OperationContext& ctx) {
    using db::dialect::parameter;
    using db::dialect::quote;
    try {
        ctx.db.open();
        db::Statement& st = ctx.db.prepare(
            "UPDATE " + quote("Member") + " SET " + quote("bOnline") + " = 0 WHERE " +
            quote("SiteID") + " = " + parameter(0) + " AND " + quote("ServerID") + " = " +
            parameter(1) + " AND " + quote("bOnline") + " <> 0");
        st.bind(0, ctx.site.siteID);
        st.bind(1, ctx.site.serverID);
        st.step();
        st.reset();
        // Because the UPDATE touches only rows with bOnline <> 0, changes() counts just the
        // members that were online.
        return ctx.db.changes();
    } catch (const db::DbError& e) {
        ctx.log.write(std::string("Marking the members offline failed: ") + e.what());
        return -1;
    }
}

}  // namespace orvane::data
