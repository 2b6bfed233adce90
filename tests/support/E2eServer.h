#pragma once
// The real OrvaneServer process serving a test's organisation: a fresh database, settings and
// runtime folder in a temporary data folder, a free loopback port, killed by pid when the
// object goes. Start it once per test suite where the cases do not disturb each other.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Organisation.h"
#include "ServerProcess.h"
#include "common/db/DatabaseLocation.h"

namespace orvane::test {

class E2eServer {
  public:
    explicit E2eServer(Organisation org = Organisation::standard());

    // Before start(): a value of the server's settings file.
    void setSetting(const std::string& section, const std::string& name, const std::string& value);

    // Writes the database and starts the server; true once its port accepts connections.
    bool start(const std::vector<std::string>& extraArgs = {});
    // SIGTERM, then the exit code (nothing when it did not end within the bound).
    std::optional<int> stop();
    // SIGKILL: ends it the way a crash would. True once it is gone.
    bool kill() { return process_.killHard(); }
    // Starts it again on the data it left (the database is not rewritten), on a new port.
    bool restart(const std::vector<std::string>& extraArgs = {});

    std::uint16_t port() const { return port_; }
    const Organisation& organisation() const { return org_; }
    const std::filesystem::path& home() const { return process_.home(); }
    // The server's database: OrvaneDB.db in its data folder, or its own PostgreSQL database
    // when the suite runs on PostgreSQL (its settings name it).
    const db::DatabaseLocation& database() const { return database_; }
    ServerProcess& process() { return process_; }

    // The day's log file, and waiting for a text in it (bounded).
    std::filesystem::path logFile() const;
    std::string logText() const;
    bool waitForLog(const std::string& text, std::size_t count = 1) const;

    // The first column of the first row of a query on the database ("" when no row); opens a
    // connection of the test's own, as another program would.
    std::string scalar(const std::string& query) const;
    // The first column of every row of a query, joined with ','.
    std::string joined(const std::string& query) const;

  private:
    Organisation org_;
    ServerProcess process_;
    std::uint16_t port_ = 0;
    db::DatabaseLocation database_;
};

}  // namespace orvane::test
