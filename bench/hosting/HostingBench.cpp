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
// release).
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
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/NumberText.h"
#include "common/Settings.h"
#include "common/db/Database.h"
#include "common/db/OrganisationRows.h"
#include "common/db/Schema.h"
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
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

const db::SiteKey kSite{"benchsite", "s1"};
constexpr int kStormThreads = 20;

std::uint16_t freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? pid
                                                                                             : -1;
}

template <class Pred>
bool waitFor(Pred pred, Millis bound) {
    auto deadline = Clock::now() + bound;
    while (!pred()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(Millis(20));
    }
    return true;
}

// One login to the end of the initial download; its milliseconds, or -1 when it failed.
double loginMs(std::uint16_t port, const std::string& user) {
    auto start = Clock::now();
    tools::MessengerClient client;
    if (!client.connect("127.0.0.1", port, Millis(10000))) {
        return -1;
    }
    tools::LoginFlow flow({user, "bench1234", "", "e", "127.0.0.1", "", false, false}, false);
    if (!client.sendText(protocol::GET_AUTHORIZATION, flow.requestText())) {
        return -1;
    }
    while (!flow.finished()) {
        std::optional<tools::ReceivedPacket> p = client.receive(Millis(30000));
        if (!p) {
            return -1;
        }
        if (auto reply = flow.onPacket(p->header.command, p->wireText())) {
            client.sendText(protocol::SUCCESS_GROUPFORM, *reply);
        }
    }
    if (!flow.loggedIn()) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `logins` logins spread over the storm's threads; the slowest in ms (-1 when one failed).
double storm(std::uint16_t port, int logins) {
    std::atomic<int> next{0};
    std::mutex mutex;
    double slowest = 0;
    bool failed = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kStormThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < logins; i = next++) {
                char user[16];
                std::snprintf(user, sizeof user, "b%05d", i + 1);
                double ms = loginMs(port, user);
                std::lock_guard lock(mutex);
                failed = failed || ms < 0;
                slowest = std::max(slowest, ms);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return failed ? -1 : slowest;
}

std::string packet(std::uint8_t command, std::uint8_t type, const std::string& body) {
    return hosting::pack(hosting::HostingHeader::forTarget(command, kSite.siteID, kSite.serverID),
                         type, body);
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
        if (target == nullptr || !parseNumber(argv[i + 1], 1, 1000000, *target)) {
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
        db::Database db(home / "OrvaneDB.db", db::Database::Mode::Create);
        db::schema::create(db);
        db.execute("BEGIN");
        db::OrganisationRows rows(db, kSite);
        db::ServerRow server;
        server.serverName = "벤치서버";
        server.userCount = 1000;
        server.port = serverPort;
        server.groupVersion = "1";
        server.open = true;
        rows.addServerInfo(server);
        rows.addGroup("00", "벤치서버", 0);
        rows.addGroup("90", "로그인팀", 1);
        for (int i = 1; i <= logins; ++i) {
            char user[16];
            std::snprintf(user, sizeof user, "b%05d", i);
            db::MemberRow m;
            m.userID = user;
            m.userName = user;
            m.passwd = "bench1234";
            m.groupID = "90";
            m.position = i;
            rows.addMember(m);
        }
        db.execute("COMMIT");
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
        double baseline = storm(serverPort, logins);

        // The load, as the editor sends it: departments, then members.
        std::vector<std::string> statements;
        for (int d = 1; d <= departments; ++d) {
            char id[8];
            std::snprintf(id, sizeof id, "%04d", d);
            statements.push_back(
                packet(hosting::GROUP_ADD, hosting::BODY_GROUP,
                       hosting::GroupRecord{"부서" + std::to_string(d), id, d, 1}.encode()));
        }
        for (int m = 1; m <= members; ++m) {
            hosting::MemberRecord r;
            char id[16];
            std::snprintf(id, sizeof id, "m%05d", m);
            char group[8];
            std::snprintf(group, sizeof group, "%04d", (m - 1) % departments + 1);
            r.userID = id;
            r.userName = "사원" + std::to_string(m);
            r.passwd = "pw" + std::to_string(m);
            r.email = std::string(id) + "@example.com";
            r.groupID = group;
            r.position = m;
            statements.push_back(packet(hosting::MEMBER_ADD, hosting::BODY_MEMBER, r.encode()));
        }
        hosting::HostingClient loader;
        loader.connect("127.0.0.1", pellmarPort);
        std::atomic<bool> loadDone{false};
        double slowestDuring = 0;
        int storms = 0;
        std::thread storming([&] {
            while (!loadDone) {
                double s = storm(serverPort, logins);
                slowestDuring = s < 0 || slowestDuring < 0 ? -1 : std::max(slowestDuring, s);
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
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        loadDone = true;
        storming.join();
        bool ok = answer && answer->command() == hosting::LOAD_OK;
        std::printf("chart load: %d departments + %d members, one statement per request\n",
                    departments, members);
        std::printf("  LOAD_BEGIN to %s: %.2f s\n", ok ? "LOAD_OK" : "no LOAD_OK", seconds);
        std::printf("login storm of %d (%d threads):\n", logins, kStormThreads);
        std::printf("  slowest login without a load: %.1f ms\n", baseline);
        std::printf("  slowest login during the load (%d storms): %.1f ms (%+.1f ms)\n", storms,
                    slowestDuring, slowestDuring - baseline);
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
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
