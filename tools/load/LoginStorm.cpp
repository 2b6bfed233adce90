/*
 * Logs every user in through one batch with a chart version the server will not match, then
 * reports the outcome, the login rate and the server's CPU cost per login.
 */
#include "LoginStorm.h"

namespace orvane::tools {

int LoginStorm::run() {
    const int count = userCount(2000);
    // Any value other than the server's is outdated: "-1" when the server holds "0", otherwise
    // "0".
    std::string outdated = directory_.chartVersion() == "0" ? "-1" : "0";
    std::uint64_t afterwards = 0;
    crowd_.afterLogin([&](LoadConnection&, const PacketReader::Frame&) { ++afterwards; });
    std::printf("login storm: %d users, chart version sent %s (server's %s)\n", count,
                outdated.c_str(), directory_.chartVersion().c_str());
    std::optional<double> cpu0 = probe_.cpuSeconds();
    // The batch size equals the count, so all requests go out at once.
    CrowdStats s = crowd_.login(count, count, outdated, true, false, deadline());
    std::optional<double> cpu1 = probe_.cpuSeconds();
    figure("logged in / refused / failed", std::to_string(s.loggedIn) + " / " +
                                               std::to_string(s.refused) + " / " +
                                               std::to_string(count - s.loggedIn - s.refused));
    figure("first request to last ENDSERVICE", number(s.seconds(), "%.3f") + " s");
    figure("logins per second", number(s.loggedIn / std::max(s.seconds(), 1e-9)));
    if (cpu0 && cpu1 && s.loggedIn > 0) {
        // Microseconds per login: 2 CPU seconds over 2000 logins gives 1000 us.
        figure("server CPU per login", number((*cpu1 - *cpu0) * 1e6 / s.loggedIn) + " us");
    }
    figure("packets after ENDSERVICE (so far)", std::to_string(afterwards));
    return s.loggedIn == count ? 0 : 1;
}

}  // namespace orvane::tools
