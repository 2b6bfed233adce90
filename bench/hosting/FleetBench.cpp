// hosting_fleet_bench [--servers 50] [--users 40]
//
// Many hosted messenger servers on one machine, as a hosting provider runs them: Pellmar and
// --servers registered servers of --users members each, in a temporary folder on loopback
// ports. Measures
//   - START_ALLSERVERS until every server serves (its answer comes once all do; each port is
//     checked afterwards);
//   - the resident memory of each idle server (VmRSS), average and largest;
//   - a login storm: every member of every server logs in once, 20 at a time;
//   - STOP_ALLSERVERS_LATER with 0 minutes until every server process has ended.
// Aims: all serving within 10 s, at most 15 MB resident per idle server, every login served.
// Build it optimised (cmake --preset release); everything it started is killed by pid at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcesses.h"
#include "common/HostAddress.h"
#include "common/NumberText.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"
#include "common/db/Transaction.h"
#include "hosting/client/HostingClient.h"
#include "hosting/protocol/HostingCommand.h"

namespace {

using namespace orvane;
using namespace orvane::bench;

constexpr int kStormThreads = 20;

struct Hosted {
    std::string site;
    std::uint16_t port = 0;
};

std::string userOf(int user) {
    char id[16];
    std::snprintf(id, sizeof id, "u%03d", user);
    return id;
}

std::vector<Hosted> seed(const std::filesystem::path& home, int servers, int users) {
    db::Database db(db::DatabaseLocation(home / "OrvaneDB.db"), db::Database::Mode::Create);
    db::schema::create(db);
    db::Transaction transaction(db);
    std::vector<Hosted> hosted;
    for (int s = 1; s <= servers; ++s) {
        char site[16];
        std::snprintf(site, sizeof site, "fleet%02d", s);
        Hosted h{site, freePort()};
        db::OrganisationRows rows(db, {h.site, "s1"});
        db::ServerRow server;
        server.serverName = h.site;
        server.userCount = users;
        server.port = h.port;
        server.groupVersion = "1";
        server.ipAddr = hostAddress();
        server.open = true;
        rows.addServerInfo(server);
        rows.addGroup("00", h.site, 0);
        rows.addGroup("0001", "영업팀", 1);
        for (int u = 1; u <= users; ++u) {
            db::MemberRow m;
            m.userID = userOf(u);
            m.userName = m.userID;
            m.passwd = "bench1234";
            m.groupID = "0001";
            m.position = u;
            rows.addMember(m);
        }
        hosted.push_back(h);
    }
    transaction.commit();
    return hosted;
}

bool accepts(std::uint16_t port) {
    tools::MessengerClient probe;
    return probe.connect("127.0.0.1", port, Millis(500));
}

// The server processes of this run: OrvaneServer with this run's runtime folder.
std::vector<pid_t> serverPids(const std::filesystem::path& home) {
    const std::string mark = "ORVANE_RUNTIME_DIR=" + (home / "run").string();
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream cmd(entry.path() / "cmdline");
        std::string argv0;
        std::getline(cmd, argv0, '\0');
        std::ifstream env(entry.path() / "environ");
        std::string environ((std::istreambuf_iterator<char>(env)), {});
        std::ifstream stat(entry.path() / "stat");
        std::string state((std::istreambuf_iterator<char>(stat)), {});
        if (argv0.ends_with("/OrvaneServer") && environ.find(mark) != std::string::npos &&
            state.find(") Z") == std::string::npos) {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return found;
}

// A line "<name>: N kB" of a /proc file of the process; 0 without one.
long procKb(pid_t pid, const char* file, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::atol(line.c_str() + name.size() + 1);
        }
    }
    return 0;
}

// Pellmar with its output (and its servers') in the run's folder rather than on ours.
pid_t spawnQuiet(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& output) {
    int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int savedOut = ::dup(1);
    int savedErr = ::dup(2);
    std::fflush(stdout);
    ::dup2(out, 1);
    ::dup2(out, 2);
    pid_t pid = spawn(program, args);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(out);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    int servers = 50, users = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int* target = a == "--servers" ? &servers : a == "--users" ? &users : nullptr;
        if (target == nullptr || !parseNumber(argv[i + 1], 1, 999, *target) || users < 10) {
            std::fprintf(stderr, "usage: hosting_fleet_bench [--servers N] [--users N>=10]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/fleet-bench-XXXXXX";
    std::filesystem::path home = ::mkdtemp(pattern);
    std::filesystem::create_directories(home / "run");
    ::setenv("ORVANE_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("ORVANE_RUNTIME_DIR", (home / "run").c_str(), 1);
    Settings("OrvaneServer").setString("DeskTop", "Version", "B601");
    Settings("OrvaneServer").setInt("DeskTop", "bFirst", 1);
    const std::vector<Hosted> hosted = seed(home, servers, users);

    const std::string bin = std::filesystem::path(argv[0]).parent_path().string();
    const std::uint16_t pellmarPort = freePort();
    pid_t pellmar =
        spawnQuiet(bin + "/Pellmar", {"--headless", "--port", std::to_string(pellmarPort)},
                   home / "output.txt");
    hosting::HostingClient control;
    int rc = 1;
    if (pellmar <= 0 ||
        !waitFor([&] { return control.connect("127.0.0.1", pellmarPort, Millis(500)); },
                 Millis(30000))) {
        std::fprintf(stderr, "Pellmar did not start\n");
    } else {
        auto start = Clock::now();
        control.send(hosting::HostingHeader::forTarget(hosting::START_ALLSERVERS, "ambrel", ""));
        std::optional<hosting::Packet> echo = control.receive(Millis(300000));
        double startSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        int serving = 0;
        for (const Hosted& h : hosted) {
            serving += accepts(h.port) ? 1 : 0;
        }
        std::printf("%d hosted servers of %d members each\n", servers, users);
        std::printf("  START_ALLSERVERS until all serve: %.2f s (%d of %d serving)%s\n",
                    startSeconds, serving, servers, echo ? "" : " - no answer");

        std::this_thread::sleep_for(std::chrono::seconds(3));  // idle: the start-up is over
        std::vector<pid_t> pids = serverPids(home);
        // RSS counts the shared libraries' pages in every process; PSS shares them out, so
        // its sum is what the servers take from the machine together.
        long rss = 0, largest = 0, pss = 0, anonymous = 0;
        for (pid_t pid : pids) {
            long kb = procKb(pid, "status", "VmRSS");
            rss += kb;
            largest = std::max(largest, kb);
            pss += procKb(pid, "smaps_rollup", "Pss");
            anonymous += procKb(pid, "status", "RssAnon");
        }
        const double n = pids.empty() ? 1.0 : static_cast<double>(pids.size());
        std::printf(
            "  per idle server (%zu processes): RSS %.1f MB average (%.1f largest), "
            "PSS %.1f MB, private heap and stacks (RssAnon) %.1f MB\n",
            pids.size(), rss / 1024.0 / n, largest / 1024.0, pss / 1024.0 / n,
            anonymous / 1024.0 / n);

        std::atomic<int> next{0};
        std::atomic<int> failed{0};
        std::mutex mutex;
        std::vector<double> times;
        auto storm = Clock::now();
        std::vector<std::thread> threads;
        const int logins = servers * users;
        for (int t = 0; t < kStormThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = next++; i < logins; i = next++) {
                    // Round robin over the servers: every server takes logins at once.
                    const Hosted& h = hosted[static_cast<std::size_t>(i % servers)];
                    double ms = loginMs(h.port, userOf(i / servers + 1), "bench1234");
                    std::lock_guard lock(mutex);
                    if (ms < 0) {
                        ++failed;
                    } else {
                        times.push_back(ms);
                    }
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        double stormSeconds = std::chrono::duration<double>(Clock::now() - storm).count();
        std::sort(times.begin(), times.end());
        auto at = [&](double q) {
            return times.empty() ? 0.0 : times[static_cast<std::size_t>(q * (times.size() - 1))];
        };
        std::printf(
            "  login storm: %d logins over %d servers, %d threads: %.2f s, %d failed; "
            "median %.1f ms, p99 %.1f ms, slowest %.1f ms\n",
            logins, servers, kStormThreads, stormSeconds, failed.load(), at(0.5), at(0.99),
            at(1.0));

        hosting::HostingHeader later =
            hosting::HostingHeader::forTarget(hosting::STOP_ALLSERVERS_LATER, "ambrel", "");
        later.setArgument("0");
        auto stop = Clock::now();
        control.send(later);
        control.receive(Millis(30000));
        bool ended = waitFor([&] { return serverPids(home).empty(); }, Millis(120000));
        std::printf("  STOP_ALLSERVERS_LATER 0 until all have ended: %.2f s%s\n",
                    std::chrono::duration<double>(Clock::now() - stop).count(),
                    ended ? "" : " - some still run");
        rc = serving == servers && failed == 0 && ended ? 0 : 1;
    }
    for (pid_t pid : serverPids(home)) {
        ::kill(pid, SIGKILL);
    }
    if (pellmar > 0) {
        ::kill(pellmar, SIGKILL);
        ::waitpid(pellmar, nullptr, 0);
    }
    if (rc == 0) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    } else {
        std::fprintf(stderr, "the run's folder (logs, database) is kept: %s\n", home.c_str());
    }
    return rc;
}
