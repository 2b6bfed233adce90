// The real Pellmar with a display (the offscreen platform): it opens its Pellmar window at
// start, `Pellmar --show` brings the window of the running instance up, and a stop signal ends
// the program in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "FreePort.h"
#include "LogWait.h"
#include "PellmarHome.h"
#include "ProgramSpawn.h"
#include "TempFolder.h"

namespace orvane::test {
namespace {

constexpr const char* kShown = "The Pellmar window is shown";

// The exit code of the process, once it has ended within the bound; -1 otherwise.
int exitCodeWithin(pid_t pid, std::chrono::seconds bound) {
    int status = 0;
    pid_t done = 0;
    const bool ended = waitUntil(
        [&] {
            done = ::waitpid(pid, &status, WNOHANG);
            return done == pid;
        },
        bound);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PellmarDesktop, OpensItsWindowAndTheSecondStartBringsItUp) {
    PellmarHome home;
    ScopedEnv display("QT_QPA_PLATFORM", "offscreen");
    const std::string port = std::to_string(freeLoopbackPort());
    const std::filesystem::path output = home.home() / "stdout.txt";
    const pid_t pellmar = spawnProgram("Pellmar", {"--port", port}, home.home(), output);
    ASSERT_GT(pellmar, 0);
    ASSERT_TRUE(home.waitForLog(kShown)) << home.logText();

    const pid_t second = spawnProgram("Pellmar", {"--show"}, home.home(), output);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exitCodeWithin(second, std::chrono::seconds(60)), 0);
    EXPECT_TRUE(home.waitForLog(kShown, 2)) << home.logText();

    ASSERT_EQ(::kill(pellmar, SIGTERM), 0);
    EXPECT_EQ(exitCodeWithin(pellmar, std::chrono::seconds(60)), 0) << home.stdoutText();
    EXPECT_TRUE(home.waitForLog("Pellmar: ended by a signal")) << home.logText();
}

}  // namespace
}  // namespace orvane::test
