/*
 * Keeps the ServerInfo rows of hosted servers and their related tables, and registers, reads,
 * lists, modifies and deletes servers and their root groups. Each database step runs inside
 * guarded(), which turns a DbError into a false result, stores its description in lastError_ and
 * logs it, so callers read lastError_ after a failure. Listing and port queries bind hostAddress_,
 * so they see and assign ports only among rows of this address. Resident registration numbers are
 * stored sealed through Secrets, and every record built from a row shows them masked.
 */
#include "Registry.h"

#include "common/NumberText.h"
#include "common/Secrets.h"
#include "common/db/DbError.h"
#include "common/db/SqlDialect.h"
#include "common/db/Transaction.h"
#include "hosting/registry/ServerRules.h"

namespace orvane::hosting {

namespace {

// The columns a server record is read from, in this order.
constexpr const char* kRecordColumns =
    "SiteID, ServerID, ServerName, UserCount, PID, StartDate, EndDate, Inumber, Telephone, Email, "
    "IPAddr, Port";

using db::text;

db::DbDate date(const db::DbValue& v) {
    // A NULL or unparseable column gives an empty date rather than failing the read.
    return db::DbDate::fromIso(text(v)).value_or(db::DbDate{});
}

// The stored resident registration number as it may be shown: masked, whether it was stored
// sealed or, by an older version, plain. One that cannot be opened shows as masked only.
std::string shownInumber(const std::string& stored) {
    if (stored.empty()) {
        return {};
    }
    std::optional<std::string> plain = Secrets::open(stored);
    return rules::maskInumber(plain ? *plain : std::string());
}

db::DbValue dateValue(const db::DbDate& d) {
    if (d.empty()) {
        // An empty date is stored as NULL rather than as empty text.
        return std::monostate{};
    }
    return d.toIso();
}

// Columns are read by index in kRecordColumns order, so the two must change together. The admin
// fields and the running flag are not among the columns and keep their defaults.
ServerRecord recordFrom(const db::Statement& st) {
    ServerRecord r;
    r.siteID = text(st.column(0));
    r.serverID = text(st.column(1));
    r.serverName = text(st.column(2));
    r.userCount = static_cast<int>(st.columnInt(3));
    r.pid = static_cast<int>(st.columnInt(4));
    r.startDate = date(st.column(5));
    r.endDate = date(st.column(6));
    r.inumber = shownInumber(text(st.column(7)));
    r.telephone = text(st.column(8));
    r.email = text(st.column(9));
    r.ipAddr = text(st.column(10));
    r.port = static_cast<int>(st.columnInt(11));
    return r;
}

void bindAll(db::Statement& st, const std::vector<db::DbValue>& values) {
    // Positions are zero-based and follow the order of the ? marks in the SQL.
    for (std::size_t i = 0; i < values.size(); ++i) {
        st.bind(i, values[i]);
    }
}

// Runs a statement that returns no rows.
void run(db::Database& db, const std::string& sql, const std::vector<db::DbValue>& values) {
    db::Statement& st = db.prepare(sql);
    bindAll(st, values);
    st.step();
    st.reset();
}

db::DbValue v(const std::string& s) {
    return s;
}
db::DbValue v(std::int64_t i) {
    return i;
}

}  // namespace

Registry::Registry(db::Database& db, std::string hostAddress, LogFn log)
    : db_(db), hostAddress_(std::move(hostAddress)), log_(std::move(log)) {}

template <class F>
bool Registry::guarded(F f) {
    // Only DbError is caught, and any other exception passes through. The result is true whenever
    // f ran to its end, even if f recorded a refusal of its own.
    try {
        f();
        return true;
    } catch (const db::DbError& e) {
        lastError_ = e.description();
        log_(lastError_);
        return false;
    }
}

std::optional<int> Registry::nextPort() {
    std::optional<int> port;
    guarded([&] {
        db::Statement& st = db_.prepare("SELECT MAX(Port) FROM ServerInfo WHERE IPAddr = ?");
        st.bind(0, v(hostAddress_));
        // With no row for this address, MAX gives NULL and the first server gets port 9201.
        // Otherwise the next port is one above the highest in use, e.g. 9205 after 9204.
        std::int64_t highest = 9200;
        if (st.step() && !std::holds_alternative<std::monostate>(st.column(0))) {
            highest = st.columnInt(0);
        }
        st.reset();
        port = static_cast<int>(highest + 1);
    });
    // The port stays empty only when the query failed, and the error is then in lastError_.
    return port;
}

bool Registry::addServer(const ServerRecord& r) {
    // Sealing happens before the insert, so a sealing failure leaves no row behind.
    std::optional<std::string> inumber = Secrets::seal(r.inumber);
    if (!inumber) {
        lastError_ = "the resident registration number cannot be sealed";
        log_(lastError_);
        return false;
    }
    return guarded([&] {
        // Besides the record's fields, the row gets fixed values for the remaining columns, PID 0,
        // this registry's address, and the current time's ISO text as OrderDate.
        run(db_,
            "INSERT INTO ServerInfo (ServerID, SiteID, ServerName, UserCount, Telephone, Email, "
            "Inumber, StartDate, EndDate, PID, IPAddr, WebPort, Port, TargetURL, ZipCode, "
            "Address, OrderDate, UseType, bOpen, TemplateNum) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 'http://', '000-000', 'veltra', ?, "
            "'0', 1, 0)",
            {v(r.serverID), v(r.siteID), v(r.serverName), v(std::int64_t{r.userCount}),
             v(r.telephone), v(r.email), v(*inumber), dateValue(r.startDate), dateValue(r.endDate),
             v(hostAddress_), v(std::int64_t{r.port}), v(db::DbDate::now().toIso())});
    });
}

std::optional<std::string> Registry::registerServer(ServerRecord& r) {
    // One transaction: a second registration at the same moment on another thread finds this
    // one's row and port rather than adding a second server of the same keys or port (on
    // SQLite the transaction holds the write lock from its start).
    std::optional<std::string> refusal;
    // The nested calls run their own guarded(), so their errors come back here as false or empty
    // results with lastError_ set, not as exceptions. Each early return skips commit().
    bool ok = guarded([&] {
        db::Transaction transaction(db_);
        if (std::optional<FormProblem> p = registrationProblem(r, true)) {
            refusal = p->message;
            return;
        }
        std::optional<int> port = nextPort();
        if (!port) {
            refusal = lastError_;
            return;
        }
        // This registry chooses the port, overwriting whatever the caller's record carried, and
        // the caller sees the new port through the reference.
        r.port = *port;
        if (!addServer(r) || !addRootGroup(r.siteID, r.serverID, r.serverName)) {
            refusal = lastError_;
            return;
        }
        transaction.commit();
    });
    // ok is false only when a DbError escapes the lambda, such as one from the transaction itself.
    // On success refusal is empty, so nullopt means the server was registered.
    if (!ok) {
        return lastError_;
    }
    return refusal;
}

std::optional<FormProblem> Registry::registrationProblem(const ServerRecord& r, bool adding) {
    std::optional<ServerRecord> stored;
    bool ok = guarded([&] {
        auto rows = select("SiteID = ? AND ServerID = ?", {v(r.siteID), v(r.serverID)});
        if (rows && !rows->empty()) {
            stored = rows->front();
        }
    });
    if (!ok) {
        return FormProblem{FormField::ServerID, lastError_};
    }
    // Adding refuses any existing row with the same keys. Modifying checks only whether the new
    // port is taken.
    if (adding) {
        if (stored) {
            return FormProblem{FormField::ServerID, rules::alreadyRegistered(r.siteID, r.serverID)};
        }
        return std::nullopt;
    }
    // An unchanged port needs no check, even if another row shares it.
    if (!stored || stored->port == r.port) {
        return std::nullopt;  // a missing row fails the modification itself
    }
    bool taken = false;
    ok = guarded([&] {
        // The row being modified is excluded, so a server is never reported as clashing with
        // itself.
        db::Statement& st = db_.prepare(
            "SELECT 1 FROM ServerInfo WHERE IPAddr = ? AND Port = ? AND NOT (SiteID = ? AND "
            "ServerID = ?)");
        bindAll(st, {v(hostAddress_), v(std::int64_t{r.port}), v(r.siteID), v(r.serverID)});
        taken = st.step();
        st.reset();
    });
    if (!ok) {
        return FormProblem{FormField::Port, lastError_};
    }
    if (taken) {
        return FormProblem{FormField::Port, rules::portInUse(r.port)};
    }
    return std::nullopt;
}

std::optional<std::vector<ServerRecord>> Registry::select(const std::string& where,
                                                          const std::vector<db::DbValue>& values) {
    std::vector<ServerRecord> rows;
    bool ok = guarded([&] {
        // The where text is spliced into the SQL, while its values are bound in order. Rows come
        // back sorted by the dialect's row key.
        db::Statement& st =
            db_.prepare(std::string("SELECT ") + kRecordColumns + " FROM ServerInfo WHERE " +
                        where + " ORDER BY " + std::string(db::dialect::rowKey()));
        bindAll(st, values);
        while (st.step()) {
            rows.push_back(recordFrom(st));
        }
        st.reset();
    });
    // An empty vector means no rows matched, and nullopt means the query failed.
    if (!ok) {
        return std::nullopt;
    }
    return rows;
}

std::optional<ServerRecord> Registry::readServer(const std::string& siteID,
                                                 const std::string& serverID) {
    auto rows = select("SiteID = ? AND ServerID = ?", {v(siteID), v(serverID)});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front();
}

bool Registry::modifyServer(const ServerRecord& r) {
    // A masked number is the one a read showed: the stored value stays (NULL keeps it).
    db::DbValue inumber = std::monostate{};
    if (!rules::isMaskedInumber(r.inumber)) {
        std::optional<std::string> sealed = Secrets::seal(r.inumber);
        if (!sealed) {
            lastError_ = "the resident registration number cannot be sealed";
            log_(lastError_);
            return false;
        }
        inumber = *sealed;
    }
    bool matched = false;
    bool ok = guarded([&] {
        run(db_,
            "UPDATE ServerInfo SET ServerName = ?, UserCount = ?, Port = ?, Telephone = ?, "
            "Email = ?, Inumber = COALESCE(?, Inumber), StartDate = ?, EndDate = ?, IPAddr = ? "
            "WHERE SiteID = ? AND ServerID = ?",
            {v(r.serverName), v(std::int64_t{r.userCount}), v(std::int64_t{r.port}), v(r.telephone),
             v(r.email), inumber, dateValue(r.startDate), dateValue(r.endDate), v(hostAddress_),
             v(r.siteID), v(r.serverID)});
        // changes() counts the rows this UPDATE touched. A false result with ok true means no row
        // has these keys, and lastError_ is left unchanged.
        matched = db_.changes() > 0;
    });
    return ok && matched;
}

bool Registry::deleteServerRows(const std::string& siteID, const std::string& serverID) {
    // Tables are cleared in this order, one statement each. A failure stops at that table, after
    // the tables before it have already been cleared.
    static constexpr const char* kTables[] = {"Notice",       "GroupTbl",   "Antenna",
                                              "LeavedMemo",   "Member",     "ServerInfo",
                                              "MemberBackup", "GroupBackup"};
    for (const char* table : kTables) {
        bool ok = guarded([&] {
            run(db_, std::string("DELETE FROM ") + table + " WHERE SiteID = ? AND ServerID = ?",
                {v(siteID), v(serverID)});
        });
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool Registry::addRootGroup(const std::string& siteID, const std::string& serverID,
                            const std::string& serverName) {
    return guarded([&] {
        // The root group is the one with GroupID '00' and Position 0, named after the server.
        // renameRootGroup finds it by that ID.
        run(db_,
            "INSERT INTO GroupTbl (ServerID, SiteID, GroupID, GroupName, Position) "
            "VALUES (?, ?, '00', ?, 0)",
            {v(serverID), v(siteID), v(serverName)});
    });
}

bool Registry::renameRootGroup(const std::string& siteID, const std::string& serverID,
                               const std::string& serverName) {
    bool matched = false;
    bool ok = guarded([&] {
        run(db_,
            "UPDATE GroupTbl SET GroupName = ? WHERE SiteID = ? AND ServerID = ? AND "
            "GroupID = '00'",
            {v(serverName), v(siteID), v(serverID)});
        matched = db_.changes() > 0;
    });
    return ok && matched;
}

// Errors are logged and recorded in lastError_ but not returned.
void Registry::clearPid(const std::string& siteID, const std::string& serverID) {
    guarded([&] {
        run(db_, "UPDATE ServerInfo SET PID = 0 WHERE SiteID = ? AND ServerID = ?",
            {v(siteID), v(serverID)});
    });
}

bool Registry::bumpGroupVersion(const std::string& siteID, const std::string& serverID) {
    return guarded([&] {
        db::Statement& st =
            db_.prepare("SELECT GroupVersion FROM ServerInfo WHERE SiteID = ? AND ServerID = ?");
        st.bind(0, v(siteID));
        st.bind(1, v(serverID));
        bool found = st.step();
        std::string current = found ? text(st.column(0)) : std::string();
        st.reset();
        // A missing row leaves everything unchanged and still counts as success.
        if (!found) {
            return;
        }
        long version = 0;
        // An empty value counts as 0, so the first bump stores "1". A value that parseNumber
        // rejects is logged, and the update still runs.
        if (!current.empty() && !parseNumber(current, 0, 2'000'000'000L, version)) {
            log_("GroupVersion is not a number: " + current);
        }
        // The version is written back as decimal text, so "41" becomes "42".
        run(db_, "UPDATE ServerInfo SET GroupVersion = ? WHERE SiteID = ? AND ServerID = ?",
            {v(std::to_string(version + 1)), v(siteID), v(serverID)});
    });
}

std::optional<std::pair<std::string, int>> Registry::serverSummary(const std::string& siteID,
                                                                   const std::string& serverID) {
    std::optional<ServerRecord> r = readServer(siteID, serverID);
    if (!r) {
        return std::nullopt;
    }
    // Gives the name and user count from the same read as readServer, and nullopt for a missing
    // row or a failed query.
    return std::pair{r->serverName, r->userCount};
}

std::optional<std::vector<ServerRecord>> Registry::listServers(const std::string& siteID) {
    // An empty siteID lists every server of this address, open or not. A given siteID lists only
    // that site's open servers, those with bOpen non-zero.
    if (siteID.empty()) {
        return select("IPAddr = ?", {v(hostAddress_)});
    }
    return select("IPAddr = ? AND SiteID = ? AND bOpen <> 0", {v(hostAddress_), v(siteID)});
}

std::optional<std::vector<ServerRecord>> Registry::openServers(const std::string& siteID,
                                                               bool allSites) {
    if (allSites) {
        return select("IPAddr = ? AND bOpen <> 0", {v(hostAddress_)});
    }
    return select("IPAddr = ? AND SiteID = ? AND bOpen <> 0", {v(hostAddress_), v(siteID)});
}

std::optional<std::vector<ServerRecord>> Registry::noticeTargets(const std::string& siteID,
                                                                 const std::string& serverID) {
    // An empty serverID targets every open server of the site.
    if (serverID.empty()) {
        return openServers(siteID, false);
    }
    return select("IPAddr = ? AND SiteID = ? AND ServerID = ? AND bOpen <> 0",
                  {v(hostAddress_), v(siteID), v(serverID)});
}

}  // namespace orvane::hosting
