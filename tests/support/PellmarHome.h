#pragma once
// A hosting machine for a test: a temporary data, settings and runtime folder with a fresh
// database of the current layout, the real Pellmar process on a free loopback port, and the
// hosted servers it starts. Every process of this home (Pellmar and the servers it started,
// found by the runtime folder in their environment) is killed by pid when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Organisation.h"
#include "TempFolder.h"
#include "common/db/DatabaseLocation.h"
#include "common/db/SiteKey.h"
#include "hosting/client/HostingClient.h"

namespace orvane::test {

class PellmarHome {
  public:
    // A fresh database of its own (SQLite, or PostgreSQL when the suite runs on it).
    PellmarHome();
    // The existing database `shared` (other homes use it too), named in this home's settings.
    explicit PellmarHome(db::DatabaseLocation shared);
    ~PellmarHome();
    PellmarHome(const PellmarHome&) = delete;
    PellmarHome& operator=(const PellmarHome&) = delete;

    const std::filesystem::path& home() const { return home_.path(); }
    const db::DatabaseLocation& database() const { return database_; }
    // This machine's address as Pellmar sees it.
    static std::string hostAddress();
    // Before startPellmar(): the host address this Pellmar goes by ([Network] HostAddress).
    void setHostAddress(const std::string& address);

    // Writes a server's row (on this machine, open, on `port`), its root group and the
    // organisation's groups and members.
    void seedServer(const db::SiteKey& site, const Organisation& org, int port);

    // Starts Pellmar with --headless --port <free port>; true once the port accepts.
    bool startPellmar(const std::vector<std::string>& extraArgs = {});
    pid_t pellmarPid() const { return pellmar_; }
    std::uint16_t port() const { return port_; }
    // A client connected to Pellmar (check connected()).
    std::unique_ptr<hosting::HostingClient> connect() const;

    // The first column of the first row of a query ("" when none), on a connection of its own.
    std::string scalar(const std::string& query) const;
    std::string logText() const;
    bool waitForLog(const std::string& text, std::size_t count = 1) const;
    std::string stdoutText() const;

    // Kills every process of this home but the test itself; waits for Pellmar.
    void killAll();
    // The pids of running processes whose runtime folder is this home's.
    std::vector<pid_t> processes() const;

  private:
    void prepareFolders();

    TempFolder home_;
    db::DatabaseLocation database_;
    pid_t pellmar_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace orvane::test
