/*
 * Reads the site IDs of the central site table over ODBC and turns the [SiteDatabase] settings
 * into a SiteSource. readSites checks the table name and keeps the environment, connection and
 * statement handles in one Handles object. It then connects, runs a single SELECT and collects the
 * first column row by row. Any failure stops the read with its text in SiteList::error, and
 * Handles' destructor releases whatever was opened on each return path.
 */
#include "SiteDirectory.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "common/Secrets.h"
#include "common/Settings.h"

namespace orvane::hosting {

namespace {

constexpr const char* kSection = "SiteDatabase";

bool tableNameAllowed(const std::string& table) {
    // Only characters of bracketed or quoted qualified names pass, so spaces, single quotes,
    // semicolons and dashes never reach the query text.
    return !table.empty() && std::all_of(table.begin(), table.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '[' || c == ']' || c == '"';
    });
}

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    SQLCHAR state[8];
    SQLCHAR message[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Reads records 1, 2 and so on until SQLGetDiagRec stops returning SQL_SUCCESS, which happens
    // past the last record. Their messages are joined with line breaks.
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message,
                                          &length) == SQL_SUCCESS;
         ++i) {
        if (!text.empty()) {
            text += "\n";
        }
        text += reinterpret_cast<const char*>(message);
    }
    return text.empty() ? std::string("ODBC error") : text;
}

bool ok(SQLRETURN rc) {
    // SQL_SUCCESS_WITH_INFO counts as success, so driver warnings do not fail a read.
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Owns the three ODBC handles of one read.
struct Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    bool connected = false;
    ~Handles() {
        // The child handle is freed before its parent: first the statement, then the live
        // connection is closed, then the connection handle and finally the environment.
        if (stmt != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        }
        if (connected) {
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        }
    }
};

SQLCHAR* chars(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

}  // namespace

SiteSource SiteSource::fromSettings(Settings& settings) {
    SiteSource s;
    s.dataSource = settings.getString(kSection, "DataSource", s.dataSource);
    s.user = settings.getString(kSection, "User", s.user);
    s.table = settings.getString(kSection, "Table", s.table);
    std::optional<std::string> stored = settings.find(kSection, "Password");
    // A plain password left in the file is rewritten once through setProtected, so the following
    // getProtected and later reads find it sealed. An empty or already sealed value is left alone.
    if (stored && !stored->empty() && !Secrets::isSealed(*stored)) {
        settings.setProtected(kSection, "Password", *stored);
    }
    s.password = settings.getProtected(kSection, "Password");
    return s;
}

bool SiteSource::configuredIn(const Settings& settings) {
    for (const char* name : {"DataSource", "User", "Password", "Table"}) {
        if (settings.find(kSection, name)) {
            return true;
        }
    }
    return false;
}

SiteList readSites(const SiteSource& source) {
    SiteList list;
    if (!tableNameAllowed(source.table)) {
        list.error = "The site table name is not a plain qualified name: " + source.table;
        return list;
    }
    Handles h;
    if (!ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env)) ||
        !ok(SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                          0)) ||
        !ok(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
        list.error = "ODBC could not be initialised";
        return list;
    }
    SQLRETURN rc = SQLConnect(h.dbc, chars(source.dataSource), SQL_NTS, chars(source.user), SQL_NTS,
                              chars(source.password), SQL_NTS);
    if (!ok(rc)) {
        list.error = diagnostics(SQL_HANDLE_DBC, h.dbc);
        return list;
    }
    // Set only after SQLConnect succeeded, so the destructor disconnects only a connection that
    // was made.
    h.connected = true;
    if (!ok(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &h.stmt))) {
        list.error = diagnostics(SQL_HANDLE_DBC, h.dbc);
        return list;
    }
    std::string query =
        "SELECT SiteID, SiteURL, Sitepasswd, ServiceURL, Messenger, Path, Email "
        "FROM " +
        source.table;
    if (!ok(SQLExecDirect(h.stmt, chars(query), SQL_NTS))) {
        list.error = diagnostics(SQL_HANDLE_STMT, h.stmt);
        return list;
    }
    while (true) {
        rc = SQLFetch(h.stmt);
        // SQL_NO_DATA after the last row ends the loop normally. An error midway returns the IDs
        // read so far together with the error.
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!ok(rc)) {
            list.error = diagnostics(SQL_HANDLE_STMT, h.stmt);
            return list;
        }
        char value[256] = {};
        SQLLEN indicator = 0;
        rc = SQLGetData(h.stmt, 1, SQL_C_CHAR, value, sizeof value, &indicator);
        if (!ok(rc)) {
            list.error = diagnostics(SQL_HANDLE_STMT, h.stmt);
            return list;
        }
        // A NULL SiteID becomes an empty string in the list.
        list.siteIDs.emplace_back(indicator == SQL_NULL_DATA ? "" : value);
    }
    return list;
}

}  // namespace orvane::hosting
