/*
 * Drives a throwaway PostgreSQL cluster through its own command-line programs, each run with
 * std::system: missing() checks what a test needs, start() runs initdb and then pg_ctl start,
 * sql() feeds statements to psql, writeDataSource() writes the unixODBC files, and the destructor
 * stops the server. Each command's output goes to a file in the cluster's folder and is read back
 * only when the command fails, as the returned error text. sql() and writeDataSource() use the bin
 * folder, user, password and port that start() records, so they belong after a successful start().
 */
#include "PostgresCluster.h"

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "FreePort.h"
#include "LogWait.h"

namespace orvane::test {

namespace {

// For each entry E directly under parent, in the iterator's unspecified order, returns the first
// E/tail that exists; empty when none does or parent cannot be read, since the error_code swallows
// the failure.
std::filesystem::path firstMatch(const std::filesystem::path& parent, const std::string& tail) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        std::filesystem::path candidate = entry.path() / tail;
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

// Returns the bin folder of the first installed PostgreSQL found holding initdb, or empty, so
// missing() and start() find the same programs.
std::filesystem::path postgresBin() {
    std::filesystem::path initdb = firstMatch("/usr/lib/postgresql", "bin/initdb");
    return initdb.empty() ? initdb : initdb.parent_path();
}

std::filesystem::path odbcDriver() {
    return firstMatch("/usr/lib", "odbc/psqlodbcw.so");
}

// Wraps the text in single quotes for the shell and turns each ' into '\'' (close, escaped quote,
// reopen): a'b becomes 'a'\''b'.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

// Checks in this order and returns the first reason that applies, or empty when the test can run.
std::string PostgresCluster::missing() {
    if (postgresBin().empty()) {
        return "PostgreSQL is not installed (scripts/install-deps.sh installs postgresql)";
    }
    if (odbcDriver().empty()) {
        return "the PostgreSQL ODBC driver is not installed (package odbc-postgresql)";
    }
    if (::geteuid() == 0 && ::getpwnam("postgres") == nullptr) {
        return "running as root without a postgres user to run the cluster";
    }
    return {};
}

// Each call overwrites command.out. The result is empty on exit status 0; otherwise it is the full
// command line followed by its output.
std::string PostgresCluster::run(const std::string& command) {
    // As root the cluster's programs run as postgres: PostgreSQL refuses to run as root.
    std::string full = ::geteuid() == 0 ? "runuser -u postgres -- " + command : command;
    std::filesystem::path out = folder_.path() / "command.out";
    int rc = std::system((full + " > " + out.string() + " 2>&1").c_str());
    return rc == 0 ? std::string() : full + ":\n" + readFile(out);
}

// The password reaches initdb through the pw file. Under root the whole folder is handed to
// postgres and limited to its owner before initdb runs.
std::string PostgresCluster::start(const std::string& user, const std::string& password) {
    user_ = user;
    password_ = password;
    bin_ = postgresBin();
    std::filesystem::path data = folder_.path() / "data";
    std::filesystem::path pwfile = folder_.path() / "pw";
    std::ofstream(pwfile) << password << "\n";
    if (::geteuid() == 0) {
        std::string chown = "chown -R postgres " + folder_.path().string();
        if (std::system(chown.c_str()) != 0) {
            return "cannot hand the folder to postgres";
        }
        std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all);
    }
    if (std::string e = run((bin_ / "initdb").string() + " -D " + data.string() + " -U " +
                            shellQuoted(user) + " --pwfile=" + pwfile.string() +
                            " --auth-host=scram-sha-256 --auth-local=scram-sha-256 -E UTF8");
        !e.empty()) {
        return e;
    }
    // The port is picked only after initdb succeeds. The -k option puts the socket in the folder,
    // and -w -t 60 makes pg_ctl wait up to 60 seconds for the server to accept.
    port_ = freeLoopbackPort();
    std::string options = "-p " + std::to_string(port_) + " -k " + folder_.path().string() +
                          " -c listen_addresses=127.0.0.1";
    std::string e =
        run((bin_ / "pg_ctl").string() + " -D " + data.string() + " -o " + shellQuoted(options) +
            " -l " + (folder_.path() / "server.log").string() + " -w -t 60 start");
    // Set only when pg_ctl reported success, so the destructor stops only a server that started.
    started_ = e.empty();
    return e;
}

// Statements go through a file, and ON_ERROR_STOP makes psql exit nonzero at the first failing
// statement, so its output comes back. PGPASSWORD is set in this process's environment, which psql
// inherits for the password login over 127.0.0.1.
std::string PostgresCluster::sql(const std::string& statements) {
    std::filesystem::path file = folder_.path() / "statements.sql";
    std::ofstream(file) << statements;
    ::setenv("PGPASSWORD", password_.c_str(), 1);
    std::string command = (bin_ / "psql").string() + " -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
                          std::to_string(port_) + " -U " + shellQuoted(user_) + " -d postgres -f " +
                          file.string();
    std::filesystem::path out = folder_.path() / "psql.out";
    int rc = std::system((command + " > " + out.string() + " 2>&1").c_str());
    return rc == 0 ? std::string() : readFile(out);
}

// The section name in odbcinst.ini must match the Driver= line of the data source. The two
// variables are set for this process, so they apply to ODBC connections opened afterwards.
void PostgresCluster::writeDataSource(const std::string& name) {
    std::filesystem::path dir = folder_.path() / "odbc";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "odbcinst.ini")
        << "[PostgreSQL Unicode]\nDriver=" << odbcDriver().string() << "\n";
    std::ofstream(dir / "odbc.ini") << "[" << name
                                    << "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\n"
                                       "Port="
                                    << port_ << "\nDatabase=postgres\n";
    ::setenv("ODBCSYSINI", dir.c_str(), 1);
    ::setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
}

// Stops with -m immediate, waiting up to 30 seconds. If postmaster.pid still names a live process
// afterwards, that pid is killed.
PostgresCluster::~PostgresCluster() {
    if (!started_) {
        return;
    }
    std::filesystem::path data = folder_.path() / "data";
    run((bin_ / "pg_ctl").string() + " -D " + data.string() + " -m immediate -w -t 30 stop");
    // Still there: kill the postmaster by the pid it recorded.
    std::ifstream pidFile(data / "postmaster.pid");
    pid_t pid = 0;
    if (pidFile >> pid && pid > 0 && ::kill(pid, 0) == 0) {
        ::kill(pid, SIGKILL);
    }
}

}  // namespace orvane::test
