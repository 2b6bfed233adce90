/*
 * Gives a test its own Pellmar hosting program: a temporary home with a run folder, a settings
 * file and a database, either newly created with the current schema or shared with another home.
 * seedServer() adds hosted server rows, and startPellmar() spawns the program on a fresh loopback
 * port and waits until a hosting client connects. The destructor kills every process whose
 * environment names the home's runtime folder, and then the spawned Pellmar itself.
 */
#include "PellmarHome.h"

#include <signal.h>
#include <sys/wait.h>

#include <ctime>
#include <fstream>

#include "FreePort.h"
#include "HomeProcesses.h"
#include "LogWait.h"
#include "ProgramSpawn.h"
#include "Scalar.h"
#include "TestDatabase.h"
#include "common/HostAddress.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"

namespace orvane::test {

PellmarHome::PellmarHome() : database_(freshTestDatabase(home_.path() / "OrvaneDB.db")) {
    prepareFolders();
    // Only a home that owns its database creates the schema; the shared constructor leaves the
    // database as its owner set it up.
    db::Database db(database_, db::Database::Mode::Create);
    db::schema::create(db);
}

PellmarHome::PellmarHome(db::DatabaseLocation shared) : database_(std::move(shared)) {
    prepareFolders();
}

void PellmarHome::prepareFolders() {
    // The run folder is created before anything is spawned; processesOfHome finds processes by
    // this folder's path in their environment.
    std::filesystem::create_directories(home() / "run");
    ScopedEnv config("XDG_CONFIG_HOME", home().string());
    // Sets the same DeskTop Version value that E2eServer writes for its server.
    Settings("OrvaneServer").setString("DeskTop", "Version", "B601");
    pointSettingsAt(database_, home());
}

void PellmarHome::setHostAddress(const std::string& address) {
    ScopedEnv config("XDG_CONFIG_HOME", home().string());
    Settings("Pellmar").setString("Network", "HostAddress", address);
}

PellmarHome::~PellmarHome() {
    killAll();
}

std::string PellmarHome::hostAddress() {
    return orvane::hostAddress();
}

void PellmarHome::seedServer(const db::SiteKey& site, const Organisation& org, int port) {
    db::Database db(database_);
    // Marks the row as hosted at the given port and at this machine's host address, which also
    // opens it.
    org.writeServer(db, site, Organisation::HostedAt{port, hostAddress()});
}

bool PellmarHome::startPellmar(const std::vector<std::string>& extraArgs) {
    port_ = freeLoopbackPort();
    std::vector<std::string> args{"--headless", "--port", std::to_string(port_)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pellmar_ = spawnProgram("Pellmar", args, home(), home() / "stdout.txt");
    // A pid of zero or less is taken as a failed spawn.
    if (pellmar_ <= 0) {
        return false;
    }
    // Each poll connects a new client with a 1 s bound; the wait gives up after 30 s.
    return waitUntil([&] { return connect()->connected(); }, std::chrono::seconds(30));
}

std::unique_ptr<hosting::HostingClient> PellmarHome::connect() const {
    auto client = std::make_unique<hosting::HostingClient>();
    client->connect("127.0.0.1", port_, std::chrono::milliseconds(1000));
    return client;
}

std::string PellmarHome::scalar(const std::string& query) const {
    db::Database db(database_);
    return test::scalar(db, query);
}

std::string PellmarHome::logText() const {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char name[64];
    // The file name uses the local year, month and day, zero-padded to four, two and two digits,
    // so only today's log is read.
    std::snprintf(name, sizeof name, "Log_Pellward%04d%02d%02d.txt", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday);
    return readFile(home() / "Log_Pellward" / name);
}

bool PellmarHome::waitForLog(const std::string& text, std::size_t count) const {
    // Rereads the whole log on every poll and counts the matches.
    return waitUntil([&] { return countOf(logText(), text) >= count; });
}

std::string PellmarHome::stdoutText() const {
    return readFile(home() / "stdout.txt");
}

std::vector<pid_t> PellmarHome::processes() const {
    return processesOfHome(home());
}

void PellmarHome::killAll() {
    // Kills everything started under this home first, then the spawned Pellmar, which is also
    // reaped.
    for (pid_t pid : processes()) {
        ::kill(pid, SIGKILL);
    }
    if (pellmar_ > 0) {
        ::kill(pellmar_, SIGKILL);
        ::waitpid(pellmar_, nullptr, 0);
        // Reset to -1, so a second call, for example from the destructor after an explicit
        // killAll(), neither kills nor waits again.
        pellmar_ = -1;
    }
}

}  // namespace orvane::test
