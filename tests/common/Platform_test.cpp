/*
 * Exercises the platform layer against a private runtime folder that each test sets through
 * ORVANE_RUNTIME_DIR. It covers named local bus endpoints that receive posts, sends and queries,
 * shared text that can be taken once, the single-instance lock, starting detached programs,
 * running a program with a time bound and the SIGHUP reload handler. Inbox gathers the messages a
 * handler receives on other threads so the test can wait for them.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "common/platform/InstanceLock.h"
#include "common/platform/LocalBus.h"
#include "common/platform/ProcessStart.h"
#include "common/platform/ReloadSignal.h"
#include "common/platform/SharedText.h"

namespace {

using namespace std::chrono_literals;

class PlatformTest : public ::testing::Test {
  protected:
    orvane::test::TempFolder runtime_;
    // Members are built in declaration order, so the folder exists before the variable points to
    // it, and the variable is restored before the folder goes away.
    orvane::test::ScopedEnv env_{"ORVANE_RUNTIME_DIR", runtime_.path().string()};
};

// Collects the messages an endpoint receives; waits for them with a bound.
class Inbox {
  public:
    void add(const std::string& m) {
        std::lock_guard lock(mutex_);
        messages_.push_back(m);
        // Notifying under the lock wakes waitFor as soon as the awaited count is reached.
        changed_.notify_all();
    }
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The wait is bounded, and whatever has arrived is returned even on timeout, so a lost
        // message shows up as a mismatch instead of a hang.
        changed_.wait_for(lock, 10s, [&] { return messages_.size() >= count; });
        return messages_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> messages_;
};

}  // namespace

TEST_F(PlatformTest, PostAndSendReachTheWindowInOrder) {
    Inbox inbox;
    auto window = orvane::LocalBusEndpoint::open("ambrel_OrvaneServer(veltrasoft)",
                                                 [&](const std::string& m) { inbox.add(m); });
    ASSERT_TRUE(window);
    EXPECT_TRUE(orvane::LocalBus::exists("ambrel_OrvaneServer(veltrasoft)"));
    EXPECT_TRUE(orvane::LocalBus::post("ambrel_OrvaneServer(veltrasoft)", "ASP_SERVER_ALLMSG"));
    // send returns only after the handler ran, so both messages are in by then
    EXPECT_TRUE(orvane::LocalBus::send("ambrel_OrvaneServer(veltrasoft)", "ASP_SERVER_EXIT"));
    EXPECT_EQ(inbox.waitFor(2), (std::vector<std::string>{"ASP_SERVER_ALLMSG", "ASP_SERVER_EXIT"}));
    // Only the endpoint opened here is listed.
    EXPECT_EQ(orvane::LocalBus::titles(),
              std::vector<std::string>{"ambrel_OrvaneServer(veltrasoft)"});
}

TEST_F(PlatformTest, MissingWindowsAndTakenTitles) {
    EXPECT_FALSE(orvane::LocalBus::exists("조직도 편집기"));
    EXPECT_FALSE(orvane::LocalBus::post("조직도 편집기", "ASP_MANAGER_SHOW"));
    // The third argument bounds the wait; with no endpoint under that title, send fails.
    EXPECT_FALSE(orvane::LocalBus::send("조직도 편집기", "ASP_MANAGER_EXIT", 1s));

    auto first = orvane::LocalBusEndpoint::open("조직도 편집기", [](const std::string&) {});
    ASSERT_TRUE(first);
    // A second open of a title in use fails, and so does a title that reaches outside the folder.
    EXPECT_FALSE(orvane::LocalBusEndpoint::open("조직도 편집기", [](const std::string&) {}));
    EXPECT_FALSE(orvane::LocalBusEndpoint::open("../escape", [](const std::string&) {}));
    first.reset();
    // Releasing the endpoint removes its title.
    EXPECT_FALSE(orvane::LocalBus::exists("조직도 편집기"));
    // a socket file left behind by a dead owner does not block the next one
    std::ofstream(runtime_.path() / "stale") << "";
    EXPECT_TRUE(orvane::LocalBusEndpoint::open("stale", [](const std::string&) {}));
}

TEST_F(PlatformTest, SharedTextIsTakenOnce) {
    // The process id in the name keeps separate test runs from sharing the text.
    const std::string name = "test_OrvaneServer(" + std::to_string(::getpid()) + ")";
    EXPECT_FALSE(orvane::SharedText::take(name));
    ASSERT_TRUE(orvane::SharedText::write(name, "|홍길동|1|"));
    EXPECT_EQ(orvane::SharedText::take(name), "|홍길동|1|");
    // take removes the text, so the second take finds nothing.
    EXPECT_FALSE(orvane::SharedText::take(name));
}

TEST_F(PlatformTest, InstanceLockHasOneHolder) {
    auto first = orvane::InstanceLock::tryAcquire("Asp_Orvane");
    ASSERT_TRUE(first);
    EXPECT_FALSE(orvane::InstanceLock::tryAcquire("Asp_Orvane"));
    first.reset();
    EXPECT_TRUE(orvane::InstanceLock::tryAcquire("Asp_Orvane"));
}

TEST_F(PlatformTest, StartProgramRunsDetachedInItsFolder) {
    orvane::test::TempFolder work;
    // The third argument is the working folder, and the shell writes its current folder into
    // out.txt.
    ASSERT_TRUE(orvane::startProgram("/bin/sh", {"-c", "pwd > out.txt"}, work.path()));
    std::filesystem::path out = work.path() / "out.txt";
    std::error_code ec;
    // The file can exist but still be empty before pwd writes, so polling waits for content, for
    // up to 500 × 10 ms.
    auto written = [&] {
        return std::filesystem::exists(out, ec) && std::filesystem::file_size(out, ec) > 0;
    };
    for (int i = 0; i < 500 && !written(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(std::filesystem::path(line), work.path());
    // A program that does not exist makes startProgram fail.
    EXPECT_FALSE(orvane::startProgram(work.path() / "missing", {}));
}

// The server blocks SIGTERM and ignores SIGPIPE for itself; a program it starts must still be
// stoppable and see a broken pipe as usual.
TEST_F(PlatformTest, StartedProgramGetsNoBlockedOrIgnoredSignalsOfTheStarter) {
    orvane::test::TempFolder work;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t old;
    // SIGTERM is blocked and SIGPIPE ignored only around the start, then restored, so the rest of
    // the test process is left as it was.
    pthread_sigmask(SIG_BLOCK, &term, &old);
    auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    bool started = orvane::startProgram(
        "/bin/sh", {"-c", "grep -E '^Sig(Blk|Ign)' /proc/self/status > part && mv part out.txt"},
        work.path());
    std::signal(SIGPIPE, oldPipe);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started);
    std::filesystem::path out = work.path() / "out.txt";
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    std::ifstream in(out);
    std::string blocked;
    std::string ignored;
    std::getline(in, blocked);
    std::getline(in, ignored);
    // Every bit of the child's blocked mask must be clear.
    EXPECT_EQ(blocked, "SigBlk:\t0000000000000000");
    // SIGPIPE is signal 13: bit 0x1000.
    ASSERT_EQ(ignored.rfind("SigIgn:\t", 0), 0u);
    // substr(8) skips "SigIgn:\t", leaving the hexadecimal mask.
    EXPECT_EQ(std::stoull(ignored.substr(8), nullptr, 16) & 0x1000, 0u);
}

TEST_F(PlatformTest, QueriesAreAnsweredWholeAndOnlyByWindowsThatAnswer) {
    std::string big(300 * 1024, 'x');  // far more than a socket buffer holds
    auto window = orvane::LocalBusEndpoint::open(
        "answers", [](const std::string&) {},
        [&](const std::string& request) { return request == "BIG" ? big : "OK\n" + request; });
    ASSERT_TRUE(window);
    EXPECT_EQ(orvane::LocalBus::query("answers", "PORT 9300"), "OK\nPORT 9300");
    EXPECT_EQ(orvane::LocalBus::query("answers", "BIG"), big);
    // A request that is too long or holds a line break makes the query fail.
    EXPECT_FALSE(orvane::LocalBus::query("answers", std::string(300, 'r')));
    EXPECT_FALSE(orvane::LocalBus::query("answers", "two\nlines"));

    auto silent = orvane::LocalBusEndpoint::open("silent", [](const std::string&) {});
    ASSERT_TRUE(silent);
    // With no answer handler, and again with no endpoint, the query fails within its 2-second
    // bound.
    EXPECT_FALSE(orvane::LocalBus::query("silent", "STATUS", 2s));
    EXPECT_FALSE(orvane::LocalBus::query("nobody", "STATUS", 2s));
}

TEST_F(PlatformTest, RunProgramReturnsExitCodeAndOutputWithinItsBound) {
    // Standard output and standard error are collected together in the order written, and the exit
    // status comes back as 3.
    orvane::ProgramRun ok = orvane::runProgram("sh", {"-c", "echo out; echo err >&2; exit 3"}, 5s);
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_EQ(ok.output, "out\nerr\n");

    // A program that cannot be started reports exit code -1.
    EXPECT_EQ(orvane::runProgram("/nonexistent/program", {}, 5s).exitCode, -1);

    auto start = std::chrono::steady_clock::now();
    orvane::ProgramRun slow = orvane::runProgram("sleep", {"30"}, 200ms);
    EXPECT_EQ(slow.exitCode, -1);
    // Exceeding the 200 ms bound gives -1, long before the 30-second sleep would end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// Runs in a child of its own: the test process has threads that do not block SIGHUP, and a
// SIGHUP reaching one of them would end it.
TEST_F(PlatformTest, ReloadSignalCallsTheHandlerForEachSighupAndKeepsTheProgram) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        orvane::ReloadSignal reload;
        std::atomic<int> calls{0};
        reload.start([&] { ++calls; });
        for (int expected = 1; expected <= 2; ++expected) {
            ::kill(::getpid(), SIGHUP);
            // Each signal gets up to 500 × 10 ms to reach the handler before the child gives up.
            for (int i = 0; i < 500 && calls.load() < expected; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            // Assertions in the child cannot reach the parent, so a failure is reported as exit
            // code 11 or 12, and _exit skips the cleanup of the forked copy.
            if (calls.load() != expected) {
                ::_exit(10 + expected);
            }
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the child did not exit normally, a signal such as SIGHUP ended it.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
