/*
 * Builds the schema's SQL from static definitions, where a table is a name plus a span over its
 * columns and an index is a name, a table name and a span over column names. createTable and
 * createIndex each turn one definition into one statement, quoting identifiers and taking column
 * types and any row key column from the connection's dialect. create runs every table and then
 * every index as one script inside a single transaction. drop removes only the tables hasTable
 * finds, also in one transaction.
 */
#include "Schema.h"

#include <array>
#include <string>

#include "Database.h"
#include "Transaction.h"

namespace orvane::db::schema {
namespace {

using T = ColumnType;

// The order of each array is the column order of the CREATE TABLE that createTable writes.
constexpr ColumnDef kMember[] = {
    {"ServerID", T::Text},      {"SiteID", T::Text},     {"UserID", T::Text},
    {"UserName", T::Text},      {"Passwd", T::Text},     {"Email", T::Text},
    {"Introduce", T::LongText}, {"Sex", T::Boolean},     {"IPAddr", T::Text},
    {"Proxy", T::Text},         {"OffMsg", T::LongText}, {"bUseFirewall", T::Boolean},
    {"bSetOffMsg", T::Boolean}, {"bOnline", T::Boolean}, {"LoginTime", T::Text},
    {"LogOutTime", T::Text},    {"bOpen", T::Boolean},   {"Telephone", T::Text},
    {"Birthday", T::Date},      {"Hp_Bp", T::Text},      {"ZipCode", T::Text},
    {"Address", T::Text},       {"Position", T::Long},   {"GroupID", T::Text},
    {"bWebLogin", T::Boolean},  {"bSolar", T::Boolean},  {"bWritePublicMsg", T::Boolean},
};

constexpr ColumnDef kGroupTbl[] = {
    {"ServerID", T::Text},  {"SiteID", T::Text},   {"GroupID", T::Text},
    {"GroupName", T::Text}, {"Position", T::Long},
};

constexpr ColumnDef kLeavedMemo[] = {
    {"ServerID", T::Text}, {"SiteID", T::Text},     {"UserID", T::Text},     {"MessageID", T::Long},
    {"SendedID", T::Text}, {"SendedName", T::Text}, {"SendedDate", T::Text}, {"MemoC", T::LongText},
    {"bRead", T::Boolean}, {"bMemo", T::Boolean},
};

constexpr ColumnDef kNotice[] = {
    {"ServerID", T::Text}, {"SiteID", T::Text},      {"BoardItemID", T::AutoKey},
    {"Name", T::Text},     {"Title", T::Text},       {"WriteDate", T::Text},
    {"UserID", T::Text},   {"Content", T::LongText},
};

// One array serves both Antenna and Blacklist in kTables, so those two tables always share the
// same columns.
constexpr ColumnDef kList[] = {
    {"ServerID", T::Text},
    {"SiteID", T::Text},
    {"UserID", T::Text},
    {"ListID", T::Text},
};

constexpr ColumnDef kServerInfo[] = {
    {"ServerID", T::Text},     {"SiteID", T::Text},    {"ServerName", T::Text},
    {"UserCount", T::Long},    {"Telephone", T::Text}, {"Email", T::Text},
    {"Inumber", T::Text},      {"StartDate", T::Date}, {"EndDate", T::Date},
    {"GroupVersion", T::Text}, {"PID", T::Long},       {"IPAddr", T::Text},
    {"WebPort", T::Long},      {"Port", T::Long},      {"TargetURL", T::Text},
    {"ZipCode", T::Text},      {"Address", T::Text},   {"Fax_Num", T::Text},
    {"OrderDate", T::Date},    {"UseType", T::Text},   {"bOpen", T::Boolean},
    {"TemplateNum", T::Long},  {"Serial", T::Text},    {"Version", T::Text},
};

constexpr ColumnDef kGroupBackup[] = {
    {"ServerID", T::Text},
    {"SiteID", T::Text},
    {"GroupID", T::Text},
    {"GroupName", T::Text},
};

constexpr ColumnDef kMemberBackup[] = {
    {"ServerID", T::Text}, {"SiteID", T::Text},   {"UserID", T::Text},
    {"Passwd", T::Text},   {"UserName", T::Text}, {"Email", T::Text},
    {"Sex", T::Boolean},   {"GroupID", T::Text},  {"Position", T::Long},
};

constexpr TableDef kTables[] = {
    {"Member", kMember},
    {"GroupTbl", kGroupTbl},
    {"LeavedMemo", kLeavedMemo},
    {"Notice", kNotice},
    {"Antenna", kList},
    {"Blacklist", kList},
    {"ServerInfo", kServerInfo},
    {"GroupBackup", kGroupBackup},
    {"MemberBackup", kMemberBackup},
};

// One index per selection: every selection starts with the owning site and server.
constexpr std::string_view kMemberByGroup[] = {"SiteID", "ServerID", "GroupID", "Position"};
constexpr std::string_view kMemberByUser[] = {"SiteID", "ServerID", "UserID"};
constexpr std::string_view kGroupById[] = {"SiteID", "ServerID", "GroupID"};
constexpr std::string_view kMemoByUser[] = {"SiteID", "ServerID", "UserID", "MessageID"};
constexpr std::string_view kNoticeByDate[] = {"SiteID", "ServerID", "WriteDate"};
constexpr std::string_view kListByUser[] = {"SiteID", "ServerID", "UserID"};
constexpr std::string_view kBySite[] = {"SiteID", "ServerID"};
constexpr std::string_view kServerByAddress[] = {"IPAddr", "Port"};

// Each index names its table by text, and the engine checks that name only when create runs the
// script, after every CREATE TABLE.
constexpr IndexDef kIndexes[] = {
    {"Member_Group", "Member", kMemberByGroup},
    {"Member_User", "Member", kMemberByUser},
    {"GroupTbl_Group", "GroupTbl", kGroupById},
    {"LeavedMemo_User", "LeavedMemo", kMemoByUser},
    {"Notice_Date", "Notice", kNoticeByDate},
    {"Antenna_User", "Antenna", kListByUser},
    {"Blacklist_User", "Blacklist", kListByUser},
    {"ServerInfo_Site", "ServerInfo", kBySite},
    {"ServerInfo_Address", "ServerInfo", kServerByAddress},
    {"GroupBackup_Site", "GroupBackup", kBySite},
    {"MemberBackup_Site", "MemberBackup", kBySite},
};

// The separator starts empty and becomes ", " after the first column, so no trailing comma is
// left. On SQLite, whose rowKeyColumn is empty, GroupBackup gives CREATE TABLE "GroupBackup"
// ("ServerID" TEXT, "SiteID" TEXT, "GroupID" TEXT, "GroupName" TEXT);
std::string createTable(const SqlDialect& dialect, const TableDef& table) {
    std::string sql = "CREATE TABLE " + dialect::quote(table.name) + " (";
    const char* sep = "";
    for (const ColumnDef& c : table.columns) {
        sql += sep + dialect::quote(c.name) + " " + dialect.columnType(c.type);
        sep = ", ";
    }
    // An engine without a hidden row key of its own gets the dialect's definition appended after
    // the schema's columns, unquoted, as the dialect writes it.
    if (!dialect.rowKeyColumn().empty()) {
        sql += ", " + std::string(dialect.rowKeyColumn());
    }
    return sql + ");";
}

// Takes no dialect because quoting is the same on both engines and an index has no types;
// Member_User gives CREATE INDEX "Member_User" ON "Member" ("SiteID", "ServerID", "UserID");
std::string createIndex(const IndexDef& index) {
    std::string sql =
        "CREATE INDEX " + dialect::quote(index.name) + " ON " + dialect::quote(index.table) + " (";
    const char* sep = "";
    for (std::string_view c : index.columns) {
        sql += sep + dialect::quote(c);
        sep = ", ";
    }
    return sql + ");";
}

}  // namespace

// The spans point into static arrays, so they stay valid for the whole run.
std::span<const TableDef> tables() {
    return kTables;
}

std::span<const IndexDef> indexes() {
    return kIndexes;
}

// Every statement ends in a semicolon, so the concatenation is one script passed to a single
// execute call; if it throws, the Transaction destructor rolls back what the script made.
void create(Database& db) {
    std::string sql;
    for (const TableDef& t : kTables) {
        sql += createTable(db.dialect(), t);
    }
    for (const IndexDef& i : kIndexes) {
        sql += createIndex(i);
    }
    Transaction transaction(db);
    db.execute(sql);
    transaction.commit();
}

bool hasTable(Database& db, std::string_view table) {
    // The statement is a reference handed out by the Database, so it is reset after use, which
    // also clears the bound name for the next user of the same text.
    Statement& st = db.prepare(std::string(db.dialect().tableCount()));
    st.bind(0, std::string(table));
    bool found = st.step() && st.columnInt(0) > 0;
    st.reset();
    return found;
}

void drop(Database& db) {
    Transaction transaction(db);
    for (const TableDef& t : kTables) {
        // Only existing tables are dropped, so a database where create stopped part-way can be
        // taken back without DROP failing on a table that was never made.
        if (hasTable(db, t.name)) {
            db.execute("DROP TABLE " + dialect::quote(t.name) + ";");
        }
    }
    transaction.commit();
}

}  // namespace orvane::db::schema
