// Starting hosted servers as processes or through their systemd units: the unit names agree with
// systemd's own escaping, the systemd launcher asks systemctl for exactly that unit and reports
// its refusal, and the choice follows the setting and the way Pellmar itself was started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "TempFolder.h"
#include "common/platform/ProcessStart.h"
#include "common/platform/SystemdUnit.h"
#include "hosting/supervision/ServerLauncher.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

TEST(ServerLauncher, UnitNamesMatchSystemdEscape) {
    for (const char* identity :
         {"ambrel|veltrasoft", "a-b/c d", ".hidden|x.y", "오르반|서버1", "A_b:c|9"}) {
        ProgramRun real =
            runProgram("systemd-escape", {"--template=orvane-server@.service", identity}, 10s);
        ASSERT_EQ(real.exitCode, 0) << real.output;
        EXPECT_EQ(systemdInstanceUnit("orvane-server", identity) + "\n", real.output) << identity;
    }
}

// systemctl as it ships, on a machine where systemd is not the service manager: the start is
// refused, and the reason names the unit and carries systemctl's own words.
TEST(ServerLauncher, SystemdStartReportsSystemctlsRefusal) {
    auto launcher = hosting::makeSystemdLauncher();
    hosting::ServerLauncher::Launched result = launcher->start("ambrel", "veltrasoft");
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.error.rfind("orvane-server@ambrel\\x7cveltrasoft.service: ", 0), 0u)
        << result.error;
    EXPECT_GT(result.error.size(),
              std::string("orvane-server@ambrel\\x7cveltrasoft.service: ").size());
}

// A service manager cannot run inside this test, so a stand-in systemctl records what it was
// asked and answers as systemctl does for a started unit.
TEST(ServerLauncher, SystemdStartAsksForTheUnitAndTakesItsMainPid) {
    TempFolder bin;
    std::filesystem::path calls = bin.path() / "calls";
    std::filesystem::path script = bin.path() / "systemctl";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << calls.string() << "'\n"
            << "[ \"$1\" = show ] && echo 4242\nexit 0\n";
    }
    ::chmod(script.c_str(), 0755);
    auto launcher = hosting::makeSystemdLauncher("orvane-server", script.string());
    hosting::ServerLauncher::Launched result = launcher->start("acme", "s1");
    EXPECT_TRUE(result.started) << result.error;
    EXPECT_EQ(result.pid, 4242);
    std::ifstream in(calls);
    std::string start;
    std::string show;
    std::getline(in, start);
    std::getline(in, show);
    EXPECT_EQ(start, "start orvane-server@acme\\x7cs1.service");
    EXPECT_EQ(show, "show --property=MainPID --value orvane-server@acme\\x7cs1.service");
}

TEST(ServerLauncher, TheSettingAndTheServiceManagerChooseTheLauncher) {
    EXPECT_EQ(hosting::chooseServerLauncher("process", "/opt")->name(), "process");
    EXPECT_EQ(hosting::chooseServerLauncher("systemd", "/opt")->name(), "systemd");
    // "auto" asks for systemd only when this program is a running systemd service.
    std::string expected = runsUnderSystemd() ? "systemd" : "process";
    EXPECT_EQ(hosting::chooseServerLauncher("auto", "/opt")->name(), expected);
    EXPECT_EQ(hosting::chooseServerLauncher("", "/opt")->name(), expected);

    TempFolder folder;
    auto process = hosting::makeProcessLauncher(folder.path());
    hosting::ServerLauncher::Launched missing = process->start("acme", "s1");
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("OrvaneServer"), std::string::npos);
}

}  // namespace
}  // namespace orvane::test
