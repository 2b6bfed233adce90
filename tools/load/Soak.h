#pragma once
// Soak: for --seconds, cycles of --cycle seconds each: every user logs in (in batches of
// --batch), then the users send memos to one another (a window of --window memos in flight),
// change their state now and then and read a notice, and at the end of the cycle every
// connection closes (every user logs out). The server's resident memory is printed at the
// start and once a minute, and its growth after the first minute at the end.
//
// One per run, on the thread that runs it.

#include <optional>
#include <vector>

#include "LoadOptions.h"
#include "ServerProbe.h"
#include "UserDirectory.h"

namespace orvane::tools {

class Soak {
  public:
    Soak(const LoadOptions& options, const UserDirectory& directory)
        : options_(options), directory_(directory), probe_(options.serverPid) {}
    int run();

  private:
    struct Totals {
        long long logins = 0;
        long long memos = 0;
        long long states = 0;
        long long notices = 0;
    };
    // Samples the server's memory when a minute has passed since the last sample.
    void sample(bool force = false);

    const LoadOptions& options_;
    const UserDirectory& directory_;
    ServerProbe probe_;
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point nextSample_{};
    std::vector<long> samples_;  // KiB, one a minute
};

}  // namespace orvane::tools
