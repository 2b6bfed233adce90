#include "DatabaseLocation.h"

#include <libpq-fe.h>

#include "common/Paths.h"
#include "common/Secrets.h"
#include "common/Settings.h"

namespace orvane::db {
namespace {

constexpr std::string_view kSection = "Database";

// A value of a key=value connection string, quoted the way libpq reads it back.
std::string conninfoValue(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "'";
}

// Splits a password out of a connection string: the string without it, and the password
// ("" when there is none). A string libpq cannot parse is returned as it is, for the
// connection attempt to report.
std::pair<std::string, std::string> withoutPassword(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) {
        return {connection, {}};
    }
    std::string rest;
    std::string password;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) {
            continue;
        }
        if (std::string_view(o->keyword) == "password") {
            password = o->val;
            continue;
        }
        rest += (rest.empty() ? "" : " ") + std::string(o->keyword) + "=" + conninfoValue(o->val);
    }
    PQconninfoFree(options);
    return {password.empty() ? connection : rest, password};
}

}  // namespace

DatabaseLocation DatabaseLocation::postgres(std::string connection, std::string password) {
    DatabaseLocation l;
    l.engine = Engine::Postgres;
    l.connection = std::move(connection);
    l.password = std::move(password);
    return l;
}

std::filesystem::path DatabaseLocation::defaultFile() {
    return dataFolder() / "OrvaneDB.db";
}

DatabaseLocation DatabaseLocation::configured() {
    Settings settings("OrvaneServer");
    std::string connection = settings.getString(kSection, "Connection");
    if (connection.empty()) {
        return DatabaseLocation(defaultFile());
    }
    // A password never stays in the clear: one written into the connection string or stored
    // plain is sealed into [Database] Password, and the string is rewritten without it.
    auto [rest, inline_] = withoutPassword(connection);
    if (!inline_.empty() && settings.setProtected(kSection, "Password", inline_)) {
        settings.setString(kSection, "Connection", rest);
        connection = rest;
    }
    std::optional<std::string> stored = settings.find(kSection, "Password");
    if (stored && !stored->empty() && !Secrets::isSealed(*stored)) {
        settings.setProtected(kSection, "Password", *stored);
    }
    return postgres(connection,
                    inline_.empty() ? settings.getProtected(kSection, "Password") : inline_);
}

std::string DatabaseLocation::describe() const {
    return engine == Engine::Postgres ? "PostgreSQL " + withoutPassword(connection).first
                                      : file.string();
}

}  // namespace orvane::db
