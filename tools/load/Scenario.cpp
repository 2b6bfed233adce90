/*
 * Shared scenario helpers: bounding the user count, formatting numbers and logging in the first
 * users in batches.
 */
#include "Scenario.h"

namespace orvane::tools {

int Scenario::userCount(int wanted) const {
    // With users unset, 2000 wanted and 500 users in the directory give 500.
    int count = options_.users > 0 ? options_.users : wanted;
    return std::min(count, static_cast<int>(directory_.users().size()));
}

std::string Scenario::number(double v, const char* format) {
    char text[64];
    // Output longer than the 64-byte buffer is cut short.
    std::snprintf(text, sizeof text, format, v);
    return text;
}

bool Scenario::loginAll(int count) {
    CrowdStats s =
        crowd_.login(count, options_.batch, directory_.chartVersion(), false, true, deadline());
    figure("users logged in", std::to_string(s.loggedIn) + " of " + std::to_string(count) + " in " +
                                  number(s.seconds(), "%.2f") + " s");
    if (s.loggedIn == count) {
        return true;
    }
    // Anyone neither logged in nor refused counts as failed or unfinished.
    std::fprintf(stderr, "orvane-load: %d refused (last result %d), %d failed or unfinished\n",
                 s.refused, s.lastRefusal.value_or(0), count - s.loggedIn - s.refused);
    return false;
}

}  // namespace orvane::tools
