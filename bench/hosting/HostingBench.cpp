// hosting_bench [--members 10000] [--departments 500] [--logins 200]
//
// A chart load of a whole organisation through Pellmar's request channel, one statement per
// request as the organisation-chart editor sends them: the seconds from LOAD_BEGIN to LOAD_OK.
// During the load, storms of logins to the served messenger server run one after another
// until LOAD_OK has come: the slowest login of them against the slowest login of the same
// storm without a load.
//
// Runs the real Pellmar and OrvaneServer of this build's bin folder in a temporary folder, on
// loopback ports, and kills both by pid at the end. Build it optimised (cmake --preset
// release). With POSTGRES (a libpq connection string without dbname, password in PGPASSWORD)
// the database is PostgreSQL (see benchDatabase).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcesses.h"
#include "common/NumberText.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"
#include "common/db/Transaction.h"
#include "hosting/client/HostingClient.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/ServerRecord.h"
#include "server/protocol/CommandTable.h"
#include "tools/LoginFlow.h"
#include "tools/MessengerClient.h"

extern char** environ;

namespace {

using namespace orvane;
using namespace orvane::bench;

const db::SiteKey kSite{"benchsite", "s1"};
constexpr int kStormThreads = 20;

struct Login {
    Clock::time_point end;
    double ms = -1;  // -1: failed
};

// `logins` logins spread over the storm's threads, each with its end and length.
std::vector<Login> storm(std::uint16_t port, int logins) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<Login> done;
    std::vector<std::thread> threads;
    for (int t = 0; t < kStormThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < logins; i = next++) {
                char user[16];
                std::snprintf(user, sizeof user, "b%05d", i + 1);
                double ms = loginMs(port, user, "bench1234");
                std::lock_guard lock(mutex);
                done.push_back({Clock::now(), ms});
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return done;
}

// The slowest login (-1 when one failed) among those that ended by `until`; their count.
std::pair<double, int> slowest(const std::vector<Login>& logins,
                               Clock::time_point until = Clock::time_point::max()) {
    double worst = 0;
    int n = 0;
    for (const Login& l : logins) {
        if (l.end <= until) {
            worst = l.ms < 0 || worst < 0 ? -1 : std::max(worst, l.ms);
            ++n;
        }
    }
    return {worst, n};
}

std::string packet(std::uint8_t command, std::uint8_t type, const std::string& body) {
    return hosting::pack(hosting::HostingHeader::forTarget(command, kSite.siteID, kSite.serverID),
                         type, body);
}

// The bench's database: OrvaneDB.db in the home folder, or with POSTGRES (a libpq connection
// string without dbname; the password in PGPASSWORD) a new PostgreSQL database bench_chart,
// named in the shared settings for Pellmar and the server.
db::DatabaseLocation benchDatabase(const std::filesystem::path& home) {
    const char* postgres = ::getenv("POSTGRES");
    if (postgres == nullptr || *postgres == 0) {
        return db::DatabaseLocation(home / "OrvaneDB.db");
    }
    const char* password = ::getenv("PGPASSWORD");
    std::string server = postgres;
    db::Database admin(
        db::DatabaseLocation::postgres(server + " dbname=postgres", password ? password : ""));
    admin.execute("DROP DATABASE IF EXISTS bench_chart WITH (FORCE);");
    admin.execute("CREATE DATABASE bench_chart;");
    db::DatabaseLocation location =
        db::DatabaseLocation::postgres(server + " dbname=bench_chart", password ? password : "");
    Settings settings("OrvaneServer");
    settings.setString("Database", "Connection", location.connection);
    settings.setProtected("Database", "Password", location.password);
    return location;
}

}  // namespace

int main(int argc, char** argv) {
    int members = 10000, departments = 500, logins = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        int* target = a == "--members"       ? &members
                      : a == "--departments" ? &departments
                      : a == "--logins"      ? &logins
                                             : nullptr;
        if (target == nullptr || !parseNumber(argv[i + 1], 1, 1000000, *target) ||
            (target == &departments && departments > 990)) {
            std::fprintf(stderr,
                         "usage: hosting_bench [--members N] [--departments N] "
                         "[--logins N]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/hosting-bench-XXXXXX";
    std::filesystem::path home = ::mkdtemp(pattern);
    std::filesystem::create_directories(home / "run");
    ::setenv("ORVANE_HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ::setenv("ORVANE_RUNTIME_DIR", (home / "run").c_str(), 1);
    Settings("OrvaneServer").setString("DeskTop", "Version", "B601");

    const std::uint16_t serverPort = freePort();
    const std::uint16_t pellmarPort = freePort();
    {
        db::Database db(benchDatabase(home), db::Database::Mode::Create);
        db::schema::create(db);
        db::Transaction transaction(db);
        db::OrganisationRows rows(db, kSite);
        db::ServerRow server;
        server.serverName = "벤치서버";
        server.userCount = 1000;
        server.port = serverPort;
        server.groupVersion = "1";
        server.open = true;
        rows.addServerInfo(server);
        rows.addGroup("00", "벤치서버", 0);
        rows.addGroup("0099", "로그인팀", 99);
        for (int i = 1; i <= logins; ++i) {
            char user[16];
            std::snprintf(user, sizeof user, "b%05d", i);
            db::MemberRow m;
            m.userID = user;
            m.userName = user;
            m.passwd = "bench1234";
            m.groupID = "0099";
            m.position = i;
            rows.addMember(m);
        }
        transaction.commit();
    }

    const std::string bin = std::filesystem::path(argv[0]).parent_path().string();
    pid_t pellmar = spawn(bin + "/Pellmar", {"--headless", "--port", std::to_string(pellmarPort)});
    int serverPid = 0;
    int rc = 1;
    hosting::HostingClient control;
    if (pellmar <= 0 ||
        !waitFor([&] { return control.connect("127.0.0.1", pellmarPort, Millis(500)); },
                 Millis(30000))) {
        std::fprintf(stderr, "Pellmar did not start\n");
    } else if (!control.send(packet(hosting::START_SERVER, hosting::kNoBody, {}))) {
        std::fprintf(stderr, "START_SERVER could not be sent\n");
    } else if (auto started = control.receive(Millis(30000));
               !started || started->command() != hosting::START_SERVER) {
        std::fprintf(stderr, "the server did not start\n");
    } else {
        serverPid = hosting::ServerRecord::decode(started->body).pid;
        waitFor(
            [&] {
                tools::MessengerClient probe;
                return probe.connect("127.0.0.1", serverPort, Millis(500));
            },
            Millis(30000));
        double baseline = slowest(storm(serverPort, logins)).first;

        // The load, as the editor sends it: departments (ten at the top, the others below
        // them: each level of a department code adds two digits), then members.
        std::vector<std::string> groupIDs;
        const int top = std::min(10, departments);
        for (int t = 1; t <= top; ++t) {
            char id[16];
            std::snprintf(id, sizeof id, "00%02d", t);
            groupIDs.push_back(id);
        }
        for (int d = top; d < departments; ++d) {
            char id[16];
            std::snprintf(id, sizeof id, "00%02d%02d", (d - top) % top + 1, (d - top) / top + 1);
            groupIDs.push_back(id);
        }
        std::vector<std::string> statements;
        for (std::size_t d = 0; d < groupIDs.size(); ++d) {
            int position = static_cast<int>(d) + 1;
            statements.push_back(packet(
                hosting::GROUP_ADD, hosting::BODY_GROUP,
                hosting::GroupRecord{"부서" + std::to_string(position), groupIDs[d], position, 1}
                    .encode()));
        }
        for (int m = 1; m <= members; ++m) {
            hosting::MemberRecord r;
            char id[16];
            std::snprintf(id, sizeof id, "m%05d", m);
            r.userID = id;
            r.userName = "사원" + std::to_string(m);
            r.passwd = "pw" + std::to_string(m);
            r.email = std::string(id) + "@example.com";
            r.groupID = groupIDs[static_cast<std::size_t>(m - 1) % groupIDs.size()];
            r.position = m;
            statements.push_back(packet(hosting::MEMBER_ADD, hosting::BODY_MEMBER, r.encode()));
        }
        hosting::HostingClient loader;
        loader.connect("127.0.0.1", pellmarPort);
        std::atomic<bool> loadDone{false};
        std::vector<Login> during;
        int storms = 0;
        std::thread storming([&] {
            while (!loadDone) {
                std::vector<Login> round = storm(serverPort, logins);
                during.insert(during.end(), round.begin(), round.end());
                ++storms;
            }
        });
        auto start = Clock::now();
        loader.send(packet(hosting::LOAD_BEGIN, hosting::kNoBody, {}));
        for (const std::string& s : statements) {
            loader.send(s);
        }
        loader.send(packet(hosting::LOAD_END, hosting::kNoBody, {}));
        std::optional<hosting::Packet> answer = loader.receive(Millis(300000));
        Clock::time_point loaded = Clock::now();
        double seconds = std::chrono::duration<double>(loaded - start).count();
        loadDone = true;
        storming.join();
        bool ok = answer && answer->command() == hosting::LOAD_OK;
        auto [open, openCount] = slowest(during, loaded);
        auto [all, allCount] = slowest(during);
        std::printf("chart load: %zu departments + %d members, one statement per request\n",
                    groupIDs.size(), members);
        std::printf("  LOAD_BEGIN to %s: %.2f s\n", ok ? "LOAD_OK" : "no LOAD_OK", seconds);
        std::printf("login storms of %d (%d threads), back to back from LOAD_BEGIN on:\n", logins,
                    kStormThreads);
        std::printf("  slowest login without a load:             %7.1f ms\n", baseline);
        std::printf("  slowest of %4d logins done by LOAD_OK:    %7.1f ms (%+.1f ms)\n", openCount,
                    open, open - baseline);
        std::printf(
            "  slowest of %4d logins of the %d storms:    %7.1f ms (the later ones "
            "download the new 10,000-member chart)\n",
            allCount, storms, all);
        double slowestDuring = open;
        rc = ok && baseline >= 0 && slowestDuring >= 0 ? 0 : 1;
    }
    // Ask the server to end; kill it by pid as well when its pid came back.
    control.send(packet(hosting::STOP_SERVER, hosting::kNoBody, {}));
    control.receive(Millis(5000));
    if (serverPid > 0) {
        ::kill(serverPid, SIGKILL);
    }
    if (pellmar > 0) {
        ::kill(pellmar, SIGKILL);
        ::waitpid(pellmar, nullptr, 0);
    }
    // Pellmar's own figure for the transaction of LOAD_END.
    for (const auto& entry : std::filesystem::directory_iterator(home / "Log_Pellward")) {
        std::FILE* f = std::fopen(entry.path().c_str(), "r");
        char line[512];
        while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strstr(line, "statements committed in") != nullptr) {
                std::printf("  Pellmar: %s", line);
            }
        }
        if (f != nullptr) {
            std::fclose(f);
        }
    }
    if (rc == 0) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    } else {
        std::fprintf(stderr, "the run's folder (logs, database) is kept: %s\n", home.c_str());
    }
    return rc;
}
