/*
 * Reads a server's chart, or one member, from the database and turns each row into a packed answer
 * packet handed to send. query prepares a statement with the site and server IDs bound to its
 * first two parameters. Each reader steps that statement to its end and then resets it. sendChart
 * wraps each stage in its own DbError handler, so a failure in one stage is logged and the later
 * stages still run.
 */
#include "ChartDownload.h"

#include "common/Secrets.h"
#include "common/db/DbError.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/Packet.h"

namespace orvane::hosting {

namespace {

using db::text;

// The bind indexes start at 0: the site ID goes to the first ?, the server ID to the second.
db::Statement& query(db::Database& db, const std::string& sql, const db::SiteKey& site) {
    db::Statement& st = db.prepare(sql);
    st.bind(0, site.siteID);
    st.bind(1, site.serverID);
    return st;
}

std::optional<ServerSummary> summary(db::Database& db, const db::SiteKey& site) {
    db::Statement& st = query(
        db, "SELECT ServerName, UserCount FROM ServerInfo WHERE SiteID = ? AND ServerID = ?", site);
    std::optional<ServerSummary> s;
    // Only the first row is read; no row gives an empty optional.
    if (st.step()) {
        s = ServerSummary{text(st.column(0)), static_cast<int>(st.columnInt(1))};
    }
    st.reset();
    return s;
}

void sendGroups(db::Database& db, const db::SiteKey& site, const SendFn& send) {
    db::Statement& st = query(db,
                              "SELECT GroupName, GroupID, Position FROM GroupTbl "
                              "WHERE SiteID = ? AND ServerID = ? ORDER BY GroupID",
                              site);
    while (st.step()) {
        GroupRecord g;
        g.groupName = text(st.column(0));
        g.groupID = text(st.column(1));
        g.position = static_cast<std::int32_t>(st.columnInt(2));
        // Group "00" is read like the others but never sent.
        if (g.groupID != "00") {
            send(pack(HostingHeader(GROUP_ADD), BODY_GROUP, g.encode()));
        }
    }
    st.reset();
}

void sendMembers(db::Database& db, const db::SiteKey& site, const SendFn& send) {
    db::Statement& st = query(db,
                              "SELECT UserID, UserName, Passwd, Email, Sex, GroupID, Hp_Bp, "
                              "Position, bWritePublicMsg FROM Member "
                              "WHERE SiteID = ? AND ServerID = ? ORDER BY Position",
                              site);
    while (st.step()) {
        MemberRecord m;
        m.userID = text(st.column(0));
        m.userName = text(st.column(1));
        // The stored password goes through Secrets::open; when that yields nothing, the member is
        // sent with an empty password.
        m.passwd = Secrets::open(text(st.column(2))).value_or("");
        m.email = text(st.column(3));
        m.sex = static_cast<std::int8_t>(st.columnInt(4));
        m.groupID = text(st.column(5));
        m.hpBp = text(st.column(6));
        m.position = static_cast<std::int32_t>(st.columnInt(7));
        m.writePublicMsg = static_cast<std::int8_t>(st.columnInt(8));
        send(pack(HostingHeader(MEMBER_ADD), BODY_MEMBER, m.encode()));
    }
    st.reset();
}

}  // namespace

void sendChart(db::Database& db, const db::SiteKey& site, const SendFn& send, const LogFn& log) {
    // GROUPMAP_BEGIN goes out before any read, so an unknown server or a failed summary is
    // answered by it alone, with no GROUPMAP_END.
    send(pack(HostingHeader(GROUPMAP_BEGIN)));
    std::optional<ServerSummary> s;
    try {
        s = summary(db, site);
    } catch (const db::DbError& e) {
        log(e.description());
    }
    // A missing row or an empty server name ends the answer here.
    if (!s || s->serverName.empty()) {
        return;
    }
    send(pack(HostingHeader(GROUPMAP_SERVER), BODY_SUMMARY, s->encode()));
    // A DbError among the groups still lets the members run, and GROUPMAP_END follows either way
    // once the summary was sent.
    try {
        sendGroups(db, site, send);
    } catch (const db::DbError& e) {
        log(e.description());
    }
    try {
        sendMembers(db, site, send);
    } catch (const db::DbError& e) {
        log(e.description());
    }
    send(pack(HostingHeader(GROUPMAP_END)));
}

std::optional<std::string> searchedUserID(std::string_view condition) {
    constexpr std::string_view kStart = "[UserID] = '";
    // The size check rejects text whose only quote is the opening one, such as [UserID] = '.
    // Example: [UserID] = 'ab''c' gives ab'c, [UserID] = '' gives an empty ID, and [UserID] =
    // 'a'b' gives nothing.
    if (!condition.starts_with(kStart) || !condition.ends_with("'") ||
        condition.size() < kStart.size() + 1) {
        return std::nullopt;
    }
    std::string_view quoted = condition.substr(kStart.size(), condition.size() - kStart.size() - 1);
    std::string id;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\'') {
            // Only a doubled quote stands for a quote; a lone one ends the value early, which
            // is no longer the one form.
            if (i + 1 >= quoted.size() || quoted[i + 1] != '\'') {
                return std::nullopt;
            }
            // Skips the second quote of a doubled pair so only one is kept.
            ++i;
        }
        id += quoted[i];
    }
    return id;
}

void searchMember(db::Database& db, const db::SiteKey& site, std::string_view condition,
                  const SendFn& send, const LogFn& log) {
    std::optional<std::string> userID = searchedUserID(condition);
    // A condition of any other form is logged and gets no answer at all.
    if (!userID) {
        log("SEARCH_MEMBER: a condition of another form is not searched");
        return;
    }
    try {
        // The ID is bound as a parameter, not put into the SQL text; the LEFT JOIN keeps a member
        // whose group has no row.
        db::Statement& st = db.prepare(
            "SELECT m.UserID, m.UserName, g.GroupName, m.Sex, m.Email, m.Hp_Bp, m.bOnline, "
            "m.IPAddr, m.bUseFirewall, m.Proxy, m.LoginTime, m.LogOutTime FROM Member m "
            "LEFT JOIN GroupTbl g ON g.SiteID = m.SiteID AND g.ServerID = m.ServerID AND "
            "g.GroupID = m.GroupID WHERE m.SiteID = ? AND m.ServerID = ? AND m.UserID = ? "
            "LIMIT 1");
        st.bind(0, site.siteID);
        st.bind(1, site.serverID);
        st.bind(2, *userID);
        std::optional<MemberDetailRecord> found;
        if (st.step()) {
            MemberDetailRecord d;
            d.userID = text(st.column(0));
            d.userName = text(st.column(1));
            d.groupName = text(st.column(2));
            d.sex = static_cast<std::int8_t>(st.columnInt(3));
            d.email = text(st.column(4));
            d.hpBp = text(st.column(5));
            d.online = static_cast<std::int8_t>(st.columnInt(6));
            d.ipAddr = text(st.column(7));
            d.useFirewall = static_cast<std::int8_t>(st.columnInt(8));
            d.proxy = text(st.column(9));
            d.loginTime = text(st.column(10));
            d.logOutTime = text(st.column(11));
            found = std::move(d);
        }
        st.reset();
        // A member not found sends nothing, and a DbError sends nothing beyond the log.
        if (found) {
            send(pack(HostingHeader(SEARCH_MEMBER), BODY_MEMBER_DETAIL, found->encode()));
        }
    } catch (const db::DbError& e) {
        log(e.description());
    }
}

}  // namespace orvane::hosting
