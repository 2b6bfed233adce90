/*
 * Runs the real server program for end-to-end tests. The constructor prepares a fresh database and
 * a settings file in the process's home folder. start() writes the organisation into the database
 * and then hands over to restart(), which launches the process on a newly picked loopback port.
 * Queries and log reads work from outside the process, with files and database connections of
 * their own.
 */
#include "E2eServer.h"

#include "FreePort.h"
#include "Scalar.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "tools/MessengerClient.h"

namespace orvane::test {

E2eServer::E2eServer(Organisation org)
    : org_(std::move(org)), database_(freshTestDatabase(home() / "OrvaneDB.db")) {
    pointSettingsAt(database_, home());
    // The database layout is current: the server must not hand over to Dbmend.
    setSetting("DeskTop", "Version", "B601");
    setSetting("DeskTop", "bFirst", "1");
}

void E2eServer::setSetting(const std::string& section, const std::string& name,
                           const std::string& value) {
    // XDG_CONFIG_HOME is pointed at the home only for this one write, so the settings land in the
    // server's own configuration.
    ScopedEnv config("XDG_CONFIG_HOME", home().string());
    Settings("OrvaneServer").setString(section, name, value);
}

bool E2eServer::start(const std::vector<std::string>& extraArgs) {
    org_.writeDatabase(database());
    return restart(extraArgs);
}

bool E2eServer::restart(const std::vector<std::string>& extraArgs) {
    // A new port is picked on every restart, because the previous one may have been taken
    // meanwhile.
    port_ = freeLoopbackPort();
    std::vector<std::string> args{"--headless", "--port", std::to_string(port_)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!process_.start(args)) {
        return false;
    }
    // Each poll opens a fresh probe with a 1 s connect bound; the whole wait gives up after 30 s.
    return waitUntil(
        [&] {
            tools::MessengerClient probe;
            return probe.connect("127.0.0.1", port_, std::chrono::milliseconds(1000));
        },
        std::chrono::seconds(30));
}

std::optional<int> E2eServer::stop() {
    // If termination cannot be sent, it returns nothing at once without waiting for an exit.
    if (!process_.terminate()) {
        return std::nullopt;
    }
    return process_.waitExit();
}

std::filesystem::path E2eServer::logFile() const {
    return process_.logFile("ambrel", "veltrasoft", org_.serverName);
}

std::string E2eServer::logText() const {
    return readFile(logFile());
}

bool E2eServer::waitForLog(const std::string& text, std::size_t count) const {
    return orvane::test::waitForLog(logFile(), text, count);
}

std::string E2eServer::scalar(const std::string& query) const {
    db::Database db(database());
    return test::scalar(db, query);
}

std::string E2eServer::joined(const std::string& query) const {
    db::Database db(database());
    return test::joined(db, query);
}

}  // namespace orvane::test
