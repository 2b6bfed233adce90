// The pieces of server supervision that need no server: how a child's end is judged (reaped by
// the watch from real processes), the service discovery file, and the reason read from a
// server's log.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "LogWait.h"
#include "TempFolder.h"
#include "common/platform/ProcessStart.h"
#include "hosting/supervision/ChildWatch.h"
#include "hosting/supervision/PrometheusTargets.h"
#include "hosting/supervision/ServerLogTail.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
using hosting::ChildWatch;

// Each child sleeps briefly, then exits or signals itself. The watch callback stores the raw wait
// status for each pid under the mutex and wakes the test. Exit 0 and SIGTERM are judged as no
// failure; a nonzero exit and SIGKILL are failures.
TEST(Supervision, EachChildsEndIsReapedAndJudgedAsSystemdWould) {
    struct Case {
        const char* script;
        bool failure;
        const char* described;
    };
    const Case cases[] = {
        {"exit 0", false, "exit code 0"},
        {"exit 3", true, "exit code 3"},
        {"kill -TERM $$", false, "signal 15 (SIGTERM)"},
        {"kill -KILL $$", true, "signal 9 (SIGKILL)"},
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::map<pid_t, int> ended;
    ChildWatch watch([&](pid_t pid, int status) {
        std::lock_guard lock(mutex);
        ended[pid] = status;
        changed.notify_all();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The 0.2 second sleep lets watch.add register the pid before the child can end.
        int pid = startChildPid("/bin/sh", {"-c", std::string("sleep 0.2; ") + c.script});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(watch.add(pid));
        std::unique_lock lock(mutex);
        // Waits up to ten seconds for this pid's status; the predicate also guards against
        // spurious wakeups.
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return ended.count(pid) == 1; }));
        EXPECT_EQ(hosting::endedInFailure(ended[pid]), c.failure);
        EXPECT_EQ(hosting::describeEnd(ended[pid]), c.described);
    }
    // Tasks wait their turn on the same thread.
    std::promise<void> ran;
    auto start = std::chrono::steady_clock::now();
    // The delayed task must run no sooner than its 100 ms delay, which the elapsed-time check
    // confirms.
    watch.after(100ms, [&] { ran.set_value(); });
    ASSERT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(Supervision, TheDiscoveryFileListsEachRunningEndpoint) {
    using T = hosting::PrometheusTargets::Target;
    // An empty target list still yields a valid JSON array followed by a newline.
    EXPECT_EQ(hosting::PrometheusTargets::json({}), "[]\n");
    EXPECT_EQ(hosting::PrometheusTargets::json({T{"acme", "s\"1", 9100}, T{"오르반", "s2", 41000}}),
              "[{\"targets\":[\"127.0.0.1:9100\"],\"labels\":{\"site\":\"acme\",\"server\":"
              "\"s\\\"1\"}},\n {\"targets\":[\"127.0.0.1:41000\"],\"labels\":{\"site\":"
              "\"오르반\",\"server\":\"s2\"}}]\n");
    TempFolder folder;
    hosting::PrometheusTargets file(folder.path() / "sd" / "servers.json");
    std::string error;
    ASSERT_TRUE(file.write({T{"acme", "s1", 9100}}, error)) << error;
    EXPECT_NE(readFile(file.file()).find("127.0.0.1:9100"), std::string::npos);
    ASSERT_TRUE(file.write({}, error)) << error;
    EXPECT_EQ(readFile(file.file()), "[]\n");
    // No temporary servers.json.new file is left behind after writing.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "sd" / "servers.json.new"));

    // A path under /proc cannot be created, so write fails and the error names the path.
    hosting::PrometheusTargets nowhere("/proc/orvane-none/servers.json");
    EXPECT_FALSE(nowhere.write({T{"acme", "s1", 9100}}, error));
    EXPECT_NE(error.find("/proc/orvane-none"), std::string::npos);
}

// Logs are named site(server)_name_Log_date.txt inside Log_OrvaneServer. Only files of the asked
// site and server count, and the newest by modification time wins. The returned line drops its
// bracketed time and its CRLF.
TEST(Supervision, TheReasonIsTheLastLineOfTheServersNewestLog) {
    TempFolder home;
    std::filesystem::path logs = home.path() / "Log_OrvaneServer";
    // With no log folder at all, the result is an empty string, not an error.
    EXPECT_EQ(hosting::lastServerLogLine(home.path(), "acme", "s1"), "");
    std::filesystem::create_directories(logs);
    std::ofstream(logs / "acme(s1)_old_Log_20261201.txt") << "[10:00:00] old reason\r\n";
    std::ofstream(logs / "acme(s2)_x_Log_20261215.txt") << "[10:00:00] another server\r\n";
    // Backdating the old file by an hour makes the other s1 log clearly newer, whatever the
    // filesystem's timestamp resolution.
    std::filesystem::last_write_time(logs / "acme(s1)_old_Log_20261201.txt",
                                     std::filesystem::file_time_type::clock::now() - 1h);
    std::ofstream(logs / "acme(s1)_name_Log_20261215.txt")
        << "[11:00:00] serving\r\n[11:00:01] An attempt has been made to listen on an address "
           "in use.\r\n";
    EXPECT_EQ(hosting::lastServerLogLine(home.path(), "acme", "s1"),
              "An attempt has been made to listen on an address in use.");
}

}  // namespace
}  // namespace orvane::test
