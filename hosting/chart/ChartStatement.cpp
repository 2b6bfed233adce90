/*
 * Turns one hosting packet into a checked change to a server's Member or GroupTbl rows and writes
 * it. fromPacket decodes the record and seals any password. conflict and note ask about existence
 * only through a ChartExists callback, so a caller can check against the database alone
 * (databaseLookup) or against the database plus what it has staged. apply writes through run with
 * every value bound, inside the caller's transaction. A caller is expected to call conflict, then
 * note, then apply, because note must see the state from before the statement.
 */
#include "ChartStatement.h"

#include "common/Secrets.h"
#include "hosting/protocol/HostingCommand.h"

namespace orvane::hosting {

namespace {

// These overloads let the brace lists in apply mix strings and integers as db::DbValue elements.
db::DbValue v(const std::string& s) {
    return s;
}
db::DbValue v(std::int64_t i) {
    return i;
}

// Values are bound in list order to positions starting at 0, so each list must follow its SQL's
// placeholders exactly. The result of step is not read, which is why an UPDATE or DELETE that
// matches no row still counts as done.
void run(db::Database& db, const std::string& sql, std::initializer_list<db::DbValue> values) {
    db::Statement& st = db.prepare(sql);
    std::size_t i = 0;
    for (const db::DbValue& value : values) {
        st.bind(i++, value);
    }
    st.step();
    st.reset();
}

// Only these three are member commands, so every other command that passes isStatement is treated
// as a group command.
bool isMemberCommand(std::uint8_t c) {
    return c == MEMBER_ADD || c == MEMBER_UPDATE || c == MEMBER_DELETE;
}

}  // namespace

bool ChartStatement::isStatement(std::uint8_t c) {
    return isMemberCommand(c) || c == GROUP_ADD || c == GROUP_UPDATE || c == GROUP_DELETE ||
           c == GROUP_CHANGEID;
}

// Any command outside the three member commands maps to BODY_GROUP, including commands that are
// not statements at all.
std::uint8_t ChartStatement::bodyTypeOf(std::uint8_t c) {
    return isMemberCommand(c) ? BODY_MEMBER : BODY_GROUP;
}

// The site comes from the packet's own header, so statements within one load may name different
// servers. On failure the reason is written through error, so error must point at a string.
std::optional<ChartStatement> ChartStatement::fromPacket(const Packet& packet, std::string* error) {
    ChartStatement s;
    s.command_ = packet.command();
    s.site_ = db::SiteKey{packet.header.siteID(), packet.header.serverID()};
    if (isMemberCommand(s.command_)) {
        // Checking the exact record size before decode means a short or padded body is refused
        // rather than decoded.
        if (packet.bodyType() != BODY_MEMBER || packet.body.size() != kMemberRecordSize) {
            *error = "no member record";
            return std::nullopt;
        }
        s.member_ = MemberRecord::decode(packet.body);
        // MEMBER_DELETE writes no password, so only add and update need a sealed one.
        if (s.command_ != MEMBER_DELETE) {
            std::optional<std::string> sealed = Secrets::seal(s.member_.passwd);
            if (!sealed) {
                *error = s.member_.userID + ": the password cannot be sealed";
                return std::nullopt;
            }
            s.storedPasswd_ = std::move(*sealed);
        }
        // The plain password is cleared on every member path, so only storedPasswd_ keeps a form
        // of it after the statement is made.
        s.member_.passwd.clear();
        return s;
    }
    if (packet.bodyType() != BODY_GROUP || packet.body.size() != kGroupRecordSize) {
        *error = "no group record";
        return std::nullopt;
    }
    s.group_ = GroupRecord::decode(packet.body);
    return s;
}

// Only the three commands that introduce an ID can conflict. Updates and deletes always pass here.
std::optional<std::string> ChartStatement::conflict(const ChartExists& exists) const {
    switch (command_) {
        case MEMBER_ADD:
            if (member_.userID.empty()) {
                return "MEMBER_ADD without a UserID";
            }
            if (exists(true, site_, member_.userID)) {
                return "MEMBER_ADD: the member " + member_.userID + " exists already";
            }
            return std::nullopt;
        case GROUP_ADD:
            if (group_.groupID.empty()) {
                return "GROUP_ADD without a GroupID";
            }
            if (exists(false, site_, group_.groupID)) {
                return "GROUP_ADD: the group " + group_.groupID + " exists already";
            }
            return std::nullopt;
        // In GROUP_CHANGEID, groupName holds the old ID and groupID holds the new one, as apply's
        // WHERE clause also uses them.
        case GROUP_CHANGEID: {
            const std::string& from = group_.groupName;
            const std::string& to = group_.groupID;
            if (to.empty()) {
                return "GROUP_CHANGEID without a new GroupID";
            }
            // Suppose group A is renamed to B. The rename fails only when both A and B exist. If A
            // is missing, nothing is renamed, so an existing B does not matter. Renaming A to A is
            // allowed.
            if (from != to && exists(false, site_, from) && exists(false, site_, to)) {
                return "GROUP_CHANGEID: the group " + to + " exists already";
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// This reports the existence changes apply will make. Updates change no ID, so they report
// nothing.
void ChartStatement::note(
    const std::function<void(bool member, const std::string& id, bool exists)>& set,
    const ChartExists& exists) const {
    switch (command_) {
        case MEMBER_ADD:
            set(true, member_.userID, true);
            break;
        case MEMBER_DELETE:
            set(true, member_.userID, false);
            break;
        case GROUP_ADD:
            set(false, group_.groupID, true);
            break;
        case GROUP_DELETE:
            set(false, group_.groupID, false);
            break;
        case GROUP_CHANGEID:
            // The move is recorded only when the rename will actually hit a row, matching the test
            // in conflict. exists must still answer for the state before this statement.
            if (group_.groupName != group_.groupID && exists(false, site_, group_.groupName)) {
                set(false, group_.groupName, false);
                set(false, group_.groupID, true);
            }
            break;
        default:
            break;
    }
}

// Flags are written as 0 or 1. For example, a sex value of 2 is stored as 1.
void ChartStatement::apply(db::Database& db) const {
    const std::string& site = site_.siteID;
    const std::string& server = site_.serverID;
    const MemberRecord& m = member_;
    const GroupRecord& g = group_;
    switch (command_) {
        case MEMBER_ADD:
            run(db,
                "INSERT INTO Member (SiteID, ServerID, UserID, UserName, Passwd, Email, Sex, "
                "Hp_Bp, Position, GroupID, bWritePublicMsg) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {v(site), v(server), v(m.userID), v(m.userName), v(storedPasswd_), v(m.email),
                 v(std::int64_t{m.sex != 0}), v(m.hpBp), v(std::int64_t{m.position}), v(m.groupID),
                 v(std::int64_t{m.writePublicMsg != 0})});
            break;
        // The row is found by UserID, and Passwd is rewritten with the freshly sealed value.
        case MEMBER_UPDATE:
            run(db,
                "UPDATE Member SET UserName = ?, Passwd = ?, Email = ?, Sex = ?, Hp_Bp = ?, "
                "Position = ?, GroupID = ?, bWritePublicMsg = ? "
                "WHERE SiteID = ? AND ServerID = ? AND UserID = ?",
                {v(m.userName), v(storedPasswd_), v(m.email), v(std::int64_t{m.sex != 0}),
                 v(m.hpBp), v(std::int64_t{m.position}), v(m.groupID),
                 v(std::int64_t{m.writePublicMsg != 0}), v(site), v(server), v(m.userID)});
            break;
        case MEMBER_DELETE:
            // The member's Antenna and LeavedMemo rows are deleted before the Member row, all
            // within the caller's transaction.
            for (const char* table : {"Antenna", "LeavedMemo", "Member"}) {
                run(db,
                    std::string("DELETE FROM ") + table +
                        " WHERE SiteID = ? AND ServerID = ? AND UserID = ?",
                    {v(site), v(server), v(m.userID)});
            }
            break;
        case GROUP_ADD:
            run(db,
                "INSERT INTO GroupTbl (SiteID, ServerID, GroupID, GroupName, Position) "
                "VALUES (?, ?, ?, ?, ?)",
                {v(site), v(server), v(g.groupID), v(g.groupName), v(std::int64_t{g.position})});
            break;
        case GROUP_UPDATE:
            run(db,
                "UPDATE GroupTbl SET GroupName = ?, Position = ? "
                "WHERE SiteID = ? AND ServerID = ? AND GroupID = ?",
                {v(g.groupName), v(std::int64_t{g.position}), v(site), v(server), v(g.groupID)});
            break;
        case GROUP_DELETE:
            run(db, "DELETE FROM GroupTbl WHERE SiteID = ? AND ServerID = ? AND GroupID = ?",
                {v(site), v(server), v(g.groupID)});
            break;
        // The WHERE clause matches the old ID held in groupName. The GroupName column itself is
        // left unchanged.
        case GROUP_CHANGEID:
            run(db,
                "UPDATE GroupTbl SET GroupID = ?, Position = ? "
                "WHERE SiteID = ? AND ServerID = ? AND GroupID = ?",
                {v(g.groupID), v(std::int64_t{g.position}), v(site), v(server), v(g.groupName)});
            break;
        default:
            break;
    }
}

// db is captured by reference, so the returned function must not outlive that connection. Each
// call runs one SELECT 1, and a first row found means the ID exists.
ChartExists databaseLookup(db::Database& db) {
    return [&db](bool member, const db::SiteKey& site, const std::string& id) {
        db::Statement& st = db.prepare(
            member ? "SELECT 1 FROM Member WHERE SiteID = ? AND ServerID = ? AND UserID = ?"
                   : "SELECT 1 FROM GroupTbl WHERE SiteID = ? AND ServerID = ? AND GroupID = ?");
        st.bind(0, site.siteID);
        st.bind(1, site.serverID);
        st.bind(2, id);
        bool found = st.step();
        st.reset();
        return found;
    };
}

}  // namespace orvane::hosting
