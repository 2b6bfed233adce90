#pragma once
// A real PostgreSQL cluster of a test's own: initdb into a temporary folder, the server on a
// free loopback port with its socket in that folder, a password login for the given user, and
// an ODBC data source for it (unixODBC's odbc.ini and odbcinst.ini in the folder, named by
// ODBCSYSINI and ODBCINI for this process). Run as root, the cluster runs as the "postgres"
// user, which PostgreSQL requires. The server is stopped, and killed by pid if need be, when
// the object goes.

#include <cstdint>
#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace orvane::test {

class PostgresCluster {
  public:
    PostgresCluster() = default;
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Empty when PostgreSQL and its ODBC driver are installed; else why the test cannot run.
    static std::string missing();

    // Creates and starts the cluster with `user` as its superuser; the error text on failure.
    std::string start(const std::string& user, const std::string& password);
    // Runs SQL through psql as the user; the error text on failure.
    std::string sql(const std::string& statements);
    // Writes the data source `name` for the cluster's database "postgres".
    void writeDataSource(const std::string& name);

    std::uint16_t port() const { return port_; }

  private:
    std::string run(const std::string& command);

    TempFolder folder_;
    std::filesystem::path bin_;
    std::string user_;
    std::string password_;
    std::uint16_t port_ = 0;
    bool started_ = false;
};

}  // namespace orvane::test
