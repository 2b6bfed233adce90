// The delayed stop's timer: it fires once with the site and scope of the latest schedule, a new
// schedule replaces a pending one, and a cancel drops it.
#include <gtest/gtest.h>

#include <mutex>

#include "LogWait.h"
#include "hosting/supervision/DelayedStop.h"

namespace orvane::hosting {
namespace {

using std::chrono::milliseconds;

struct Fired {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> calls;
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

TEST(DelayedStop, FiresOnceWithTheLatestScheduleAndCancelDropsIt) {
    Fired fired;
    DelayedStop stop([&](const std::string& site, bool all) {
        std::lock_guard lock(fired.mutex);
        fired.calls.emplace_back(site, all);
    });
    EXPECT_FALSE(stop.cancel());

    stop.schedule("acme", std::chrono::hours(1), false);
    stop.schedule("beta", milliseconds(30), true);  // replaces the pending one
    EXPECT_TRUE(stop.pending());
    ASSERT_TRUE(test::waitUntil([&] { return fired.count() == 1; }));
    EXPECT_EQ(fired.calls[0], std::make_pair(std::string("beta"), true));
    EXPECT_FALSE(stop.pending());

    stop.schedule("gamma", milliseconds(200), false);
    EXPECT_TRUE(stop.cancel());
    stop.schedule("delta", milliseconds(250), false);
    ASSERT_TRUE(test::waitUntil([&] { return fired.count() == 2; }));
    EXPECT_EQ(fired.calls[1].first, "delta");  // gamma never fired
}

}  // namespace
}  // namespace orvane::hosting
