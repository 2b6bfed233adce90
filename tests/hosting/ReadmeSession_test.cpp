// The hosting session of README.md, run as it is written there: each command line of the block
// goes to /bin/sh unchanged, with Pellmar, pellmar-ctl and the server on their default ports.
// So that those ports are this test's own, the session runs in a network namespace of its
// own (loopback only). The output each line's comment shows (site=acme ...) is checked, and
// kim of the loaded chart logs in to the started server.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "LogWait.h"
#include "PellmarHome.h"
#include "ProgramSpawn.h"

namespace orvane::test {
namespace {

// The command lines of the README's block that follows `marker` (indented by four blanks).
std::vector<std::string> readmeBlock(const std::string& marker) {
    std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/README.md");
    std::vector<std::string> lines;
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (!found) {
            found = line.find(marker) != std::string::npos;
        } else if (line.rfind("    ", 0) == 0) {
            lines.push_back(line.substr(4));
        } else if (!lines.empty()) {
            break;
        }
    }
    return lines;
}

// What a line's comment promises on standard output ("site=acme server=main port=9201"), up
// to a "..." that stands for what varies; empty when the comment describes rather than shows.
std::string promised(const std::string& line) {
    std::size_t hash = line.find("  # ");
    if (hash == std::string::npos) {
        return {};
    }
    std::string text = line.substr(hash + 4);
    if (text.find('=') == std::string::npos) {
        return {};
    }
    return text.substr(0, text.find("..."));
}

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// The session's script: the README lines unchanged, each followed by a mark with its exit
// code; after Pellmar's line a bounded wait for its port, after the start a bounded wait for
// kim's login; Pellmar (its pid from the README's own `&`) is ended at the close.
std::string sessionScript(const std::vector<std::string>& lines) {
    std::ostringstream s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        s << "echo '@@@ line " << i << "'\n" << lines[i] << "\necho \"@@@ rc=$?\"\n";
        if (lines[i].rfind("Pellmar ", 0) == 0) {
            s << "PELLMAR=$!\n"
                 "n=0; until pellmar-ctl list >/dev/null 2>&1; do n=$((n+1)); "
                 "[ $n -gt 300 ] && break; sleep 0.1; done\n";
        }
        if (lines[i].rfind("pellmar-ctl start ", 0) == 0) {
            s << "n=0; until orvane-client --port 9201 --wait 3000 login kim kim1234 "
                 "> kim.txt 2>&1 && grep -q 'logged in as' kim.txt; do n=$((n+1)); "
                 "[ $n -gt 100 ] && break; sleep 0.2; done\n"
                 "cat kim.txt\n";
        }
    }
    s << "kill \"$PELLMAR\"; wait \"$PELLMAR\"\n";
    return s.str();
}

// In a new network namespace (a user namespace too when this process may not make one on
// its own), with its loopback up. False when neither can be made.
bool ownNetwork() {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNET) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::snprintf(ifr.ifr_name, IFNAMSIZ, "lo");
    bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    ::close(fd);
    return up;
}

TEST(ReadmeSession, RunsAsWrittenAndKimLogsIn) {
    std::vector<std::string> lines = readmeBlock("A hosting session end to end");
    ASSERT_GE(lines.size(), 8u);
    ASSERT_EQ(lines[0].rfind("Pellmar ", 0), 0u) << lines[0];

    PellmarHome home;
    std::filesystem::path script = home.home() / "session.sh";
    std::ofstream(script) << sessionScript(lines);
    std::filesystem::path output = home.home() / "session.txt";
    std::vector<std::string> env = homeEnvironment(home.home());
    for (std::string& e : env) {
        if (e.rfind("PATH=", 0) == 0) {
            e = "PATH=" + std::string(ORVANE_BIN_DIR) + ":" + e.substr(5);
        }
    }

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!ownNetwork() || ::chdir(home.home().c_str()) != 0) {
            ::_exit(97);
        }
        std::string command = "exec /bin/sh " + shellQuote(script.string()) + " > " +
                              shellQuote(output.string()) + " 2>&1";
        std::vector<char*> e;
        for (std::string& v : env) e.push_back(v.data());
        e.push_back(nullptr);
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        ::execve("/bin/sh", const_cast<char* const*>(argv), e.data());
        ::_exit(98);
    }
    int status = 0;
    bool ended = waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                           std::chrono::seconds(150));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << readFile(output);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 97) << "no network namespace";

    const std::string out = readFile(output);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::string mark = "@@@ line " + std::to_string(i) + "\n";
        std::size_t at = out.find(mark);
        ASSERT_NE(at, std::string::npos) << out;
        at += mark.size();
        std::size_t rc = out.find("@@@ rc=", at);
        ASSERT_NE(rc, std::string::npos) << out;
        EXPECT_EQ(out.compare(rc, 9, "@@@ rc=0\n"), 0) << out.substr(at, rc - at + 12);
        std::string shown = promised(lines[i]);
        if (!shown.empty()) {
            EXPECT_NE(out.substr(at, rc - at).find(shown), std::string::npos)
                << out.substr(at, rc - at);
        }
    }
    EXPECT_NE(out.find("logged in as kim"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"site\":\"acme\",\"server\":\"main\",\"name\":\"에이크미 본사\""),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace orvane::test
