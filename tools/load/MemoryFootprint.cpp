/*
 * Reads the server's resident memory, logs the users in and waits for the traffic to settle. It
 * then reads the memory again and divides the growth by the user count.
 */
#include "MemoryFootprint.h"

namespace orvane::tools {

int MemoryFootprint::run() {
    const int count = userCount(10000);
    std::printf("memory: %d users online\n", count);
    std::optional<long> before = probe_.residentKiB();
    // Without a readable server process there is no baseline, so the run stops before any login.
    if (!before) {
        std::fprintf(stderr, "orvane-load: memory needs --server-pid of a running server\n");
        return 1;
    }
    if (!loginAll(count)) {
        return 1;
    }
    loop_.settle(std::chrono::seconds(1), std::chrono::seconds(60));
    std::optional<long> after = probe_.residentKiB();
    if (!after) {
        std::fprintf(stderr, "orvane-load: the server is gone\n");
        return 1;
    }
    figure("server resident before / after",
           std::to_string(*before) + " KiB / " + std::to_string(*after) + " KiB");
    // For example, 50000 KiB of growth over 10000 users shows 5.00.
    figure("resident memory per logged-in user",
           number(static_cast<double>(*after - *before) / count, "%.2f") + " KiB");
    return 0;
}

}  // namespace orvane::tools
