#pragma once
// What every load scenario shares: the options, the users, one event loop with its crowd of
// logged-in connections, the probe of the server process, and the figures it prints.
//
// One per run, on the thread that runs the loop.

#include <chrono>
#include <cstdio>
#include <string>

#include "Crowd.h"
#include "LoadLoop.h"
#include "LoadOptions.h"
#include "ServerProbe.h"
#include "UserDirectory.h"

namespace orvane::tools {

class Scenario {
  public:
    using Clock = LoadLoop::Clock;

    Scenario(const LoadOptions& options, const UserDirectory& directory)
        : options_(options),
          directory_(directory),
          loop_(static_cast<std::uint16_t>(options.port)),
          crowd_(loop_, directory.users()),
          probe_(options.serverPid) {}

    // The number of users a scenario asks for, bounded by the users there are.
    int userCount(int wanted) const;
    // The deadline of a phase that starts now.
    Clock::time_point deadline() const {
        return Clock::now() + std::chrono::seconds(options_.timeout);
    }
    // Logs in users [0, count) in batches with the current chart version, each confirmed
    // findable by others before it counts; false (after a message) unless all got in.
    bool loginAll(int count);
    // Lets the login broadcasts die down.
    void settle() { loop_.settle(std::chrono::milliseconds(500), std::chrono::seconds(30)); }

    // "name: value" lines of the report.
    static void figure(const char* name, const std::string& value) {
        std::printf("  %-34s %s\n", name, value.c_str());
        std::fflush(stdout);
    }
    static std::string number(double v, const char* format = "%.0f");

  protected:
    const LoadOptions& options_;
    const UserDirectory& directory_;
    LoadLoop loop_;
    Crowd crowd_;
    ServerProbe probe_;
};

}  // namespace orvane::tools
