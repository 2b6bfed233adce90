// orvane-load: writes a generated organisation into a database, or logs many users of it in
// to a running OrvaneServer on 127.0.0.1 and drives one load scenario. See LoadOptions::usage().
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LoadOptions.h"
#include "LoginStorm.h"
#include "MemoRelay.h"
#include "MemoryFootprint.h"
#include "OfflineMemos.h"
#include "OrganisationWriter.h"
#include "PresenceFanout.h"
#include "Soak.h"
#include "UserDirectory.h"
#include "WebLoad.h"
#include "common/FileModes.h"
#include "common/db/Database.h"

namespace {

using namespace orvane::tools;

// Thousands of connections need thousands of descriptors: take what the hard limit allows.
void raiseDescriptorLimit() {
    // Only the soft limit is raised, up to the hard limit; if either call fails, the run goes on
    // with the old limit.
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

int generate(const LoadOptions& o) {
    // Writes to the configured database location, the same place drive() reads users from.
    OrganisationWriter writer(orvane::db::DatabaseLocation::configured(), o.site);
    std::string error;
    if (!writer.write(o.organisation, error)) {
        std::fprintf(stderr, "orvane-load: %s\n", error.c_str());
        return 1;
    }
    // The user IDs printed are those of employee indexes 0 and employees - 1.
    std::printf(
        "wrote %d employees in %d departments (user IDs %s..%s, the password of "
        "--password)\n",
        o.organisation.employees, o.organisation.departments, OrganisationWriter::userID(0).c_str(),
        OrganisationWriter::userID(o.organisation.employees - 1).c_str());
    return 0;
}

int drive(const LoadOptions& o) {
    UserDirectory directory;
    std::string error;
    // Users are read before the descriptor limit is raised or any connection is made, so a bad
    // database ends the run with exit code 1.
    if (!directory.read(orvane::db::DatabaseLocation::configured(), o.site, error)) {
        std::fprintf(stderr, "orvane-load: %s\n", error.c_str());
        return 1;
    }
    raiseDescriptorLimit();
    // Modes are matched in order; any mode not named below, whatever its spelling, runs
    // MemoryFootprint.
    if (o.mode == "storm") {
        return LoginStorm(o, directory).run();
    }
    if (o.mode == "relay") {
        return MemoRelay(o, directory).run();
    }
    if (o.mode == "offline") {
        return OfflineMemos(o, directory).run();
    }
    if (o.mode == "presence") {
        return PresenceFanout(o, directory).run();
    }
    // Each web mode builds its own WebLoad, and its destructor closes the sockets once the
    // scenario returns.
    if (o.mode == "webrelay") {
        return WebLoad(o, directory).relay();
    }
    if (o.mode == "webidle") {
        return WebLoad(o, directory).idle();
    }
    if (o.mode == "soak") {
        return Soak(o, directory).run();
    }
    return MemoryFootprint(o, directory).run();
}

}  // namespace

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    std::string error;
    auto options = LoadOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        // Unusable arguments exit with 2, while generate and the scenarios return 1 for failure.
        std::fprintf(stderr, "orvane-load: %s\n%s", error.c_str(), LoadOptions::usage());
        return 2;
    }
    // generate needs no user directory; every other mode goes through drive().
    return options->mode == "generate" ? generate(*options) : drive(*options);
}
