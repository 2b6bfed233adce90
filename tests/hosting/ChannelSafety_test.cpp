// What a peer may send the real Pellmar and what it must not get away with: headers that name
// a body they do not carry, records that break the register's rules, a socket of another
// user, and the chart version of a load, also when Pellmar is killed in the middle of one.
// Pellmar answers each bad request with the command's failure result and keeps serving
// everyone else, an open load of another connection included.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "HostingSession.h"
#include "LogWait.h"
#include "PellmarHome.h"
#include "common/Secrets.h"

namespace orvane::test {
namespace {

using namespace hosting;

ServerRecord serverRecord(const std::string& site, const std::string& server) {
    ServerRecord r;
    r.siteID = site;
    r.serverID = server;
    r.serverName = "서버 " + server;
    r.userCount = 50;
    r.startDate = db::DbDate::ofDay(2026, 12, 1);
    r.endDate = db::DbDate::ofDay(2099, 1, 1);
    return r;
}

class ChannelSafety : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText(); }
    HostingSession session() { return HostingSession(home_.connect()); }
    std::optional<Packet> add(HostingSession& s, const ServerRecord& r) {
        return s.ask(ADD_SERVER, r.siteID, r.serverID, BODY_SERVER, r.encode());
    }
    std::string serverInfo(const std::string& column, const std::string& server) {
        return home_.scalar("SELECT " + column + " FROM ServerInfo WHERE ServerID = '" + server +
                            "'");
    }

    PellmarHome home_;
};

TEST_F(ChannelSafety, HeadersWithoutTheirBodyAreAnsweredAndNothingElseIsDisturbed) {
    HostingSession editor = session();
    ASSERT_EQ(add(editor, serverRecord("acme", "s1"))->command(), ADD_SERVER);
    // Another administrator's load stays open throughout.
    ASSERT_TRUE(editor.send(LOAD_BEGIN, "acme", "s1"));
    ASSERT_TRUE(editor.send(GROUP_ADD, "acme", "s1", BODY_GROUP,
                            HostingSession::groupBody("영업팀", "0001", 1)));

    struct Case {
        std::uint8_t command;
        std::uint8_t namedType;
        int answer;  // the RESULT_ERROR's command, or -LOAD_FAILED
    };
    const Case cases[] = {
        {ADD_SERVER, BODY_SERVER, ADD_SERVER},
        {MODIFY_SERVER, BODY_SERVER, MODIFY_SERVER},
        {SEARCH_MEMBER, BODY_CONDITION, SEARCH_MEMBER},
        {MEMBER_ADD, BODY_MEMBER, -LOAD_FAILED},
        {GROUP_CHANGEID, BODY_GROUP, -LOAD_FAILED},
        {MEMBER_UPDATE, BODY_GROUP, -LOAD_FAILED},  // a body of another type counts as none
    };
    HostingSession peer = session();
    for (const Case& c : cases) {
        SCOPED_TRACE(hostingCommandName(c.command));
        // 70 bytes: the header names a body type, its length says "0".
        std::optional<Packet> answer = peer.ask(c.command, "acme", "s1", c.namedType, "");
        ASSERT_TRUE(answer) << home_.logText();
        if (c.answer < 0) {
            EXPECT_EQ(answer->command(), LOAD_FAILED);
        } else {
            EXPECT_EQ(resultOf(answer), std::make_pair(c.answer, 2));
        }
        EXPECT_TRUE(peer.nothingBeforeCheck());
    }

    ASSERT_TRUE(editor.send(LOAD_END, "acme", "s1"));
    std::optional<Packet> ok = editor.next();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->command(), LOAD_OK);
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM GroupTbl WHERE GroupID = '0001'"), "1");
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM ServerInfo"), "1");
}

TEST_F(ChannelSafety, RegistrationKeepsKeysAndFieldsSoundAndSealsTheResidentNumber) {
    HostingSession s = session();
    ServerRecord first = serverRecord("acme", "s1");
    first.telephone = "02-123-4567";
    first.inumber = "8001011234567";
    ASSERT_EQ(add(s, first)->command(), ADD_SERVER) << home_.logText();

    struct Case {
        const char* what;
        std::string site, server, inumber;
        const char* logged;
    };
    const Case refused[] = {
        {"'|' in the site", "a|b", "c", "", "사이트 ID에는 '|'"},
        {"'|' in the server", "a", "b|c", "", "서버 ID에는 '|'"},
        {"an escape sequence", "acme", "\x1b[2Jx", "", "서버 ID에는"},
        {"an empty server ID", "acme", "", "", "서버 ID가 비었거나"},
        {"keys registered already", "acme", "s1", "", "이미 등록된 서버입니다"},
        {"a 14-character resident number", "acme", "s9", "800101-1234567", "13자를 초과할수"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        ServerRecord r = serverRecord(c.site, c.server);
        r.inumber = c.inumber;
        EXPECT_EQ(resultOf(add(s, r)), std::make_pair(int(ADD_SERVER), 2));
        EXPECT_TRUE(home_.waitForLog(c.logged));
    }
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM ServerInfo"), "1");

    // Stored as given, the root group made as the window makes it, the number sealed and
    // never in the log; read back masked.
    EXPECT_EQ(serverInfo("Telephone", "s1"), "02-123-4567");
    EXPECT_EQ(serverInfo("TargetURL", "s1"), "http://");
    EXPECT_EQ(home_.scalar("SELECT GroupName FROM GroupTbl WHERE ServerID = 's1' AND GroupID = "
                           "'00'"),
              "서버 s1");
    EXPECT_TRUE(Secrets::isSealed(serverInfo("Inumber", "s1")));
    EXPECT_EQ(home_.logText().find("1234567"), std::string::npos);
    std::optional<Packet> info = s.ask(REQUEST_SERVERINFO, "acme", "s1");
    ASSERT_TRUE(info);
    ServerRecord shown = ServerRecord::decode(info->body);
    EXPECT_EQ(shown.inumber, "800101*******");
    EXPECT_EQ(shown.telephone, "02-123-4567");

    // A modification may not take a port another server of this machine has.
    ServerRecord second = serverRecord("acme", "s2");
    ASSERT_EQ(add(s, second)->command(), ADD_SERVER);
    std::optional<Packet> secondInfo = s.ask(REQUEST_SERVERINFO, "acme", "s2");
    ASSERT_TRUE(secondInfo);
    ServerRecord moved = ServerRecord::decode(secondInfo->body);
    moved.port = 9201;
    EXPECT_EQ(resultOf(s.ask(MODIFY_SERVER, "acme", "s2", BODY_SERVER, moved.encode())),
              std::make_pair(int(MODIFY_SERVER), 2));
    EXPECT_EQ(serverInfo("Port", "s2"), "9202");
    // Its own stored number stays when the masked one comes back.
    shown.serverName = "새이름";
    EXPECT_EQ(s.ask(MODIFY_SERVER, "acme", "s1", BODY_SERVER, shown.encode())->command(),
              MODIFY_SERVER);
    ScopedEnv key("XDG_CONFIG_HOME", home_.home().string());  // Pellmar's key
    EXPECT_EQ(Secrets::open(serverInfo("Inumber", "s1")), "8001011234567");
}

TEST_F(ChannelSafety, TheVersionRisesForTheServerTheLoadBeganOn) {
    HostingSession s = session();
    ASSERT_EQ(add(s, serverRecord("acme", "s1"))->command(), ADD_SERVER);
    ASSERT_EQ(add(s, serverRecord("acme", "s2"))->command(), ADD_SERVER);
    ASSERT_TRUE(s.send(LOAD_BEGIN, "acme", "s1"));
    ASSERT_TRUE(
        s.send(GROUP_ADD, "acme", "s1", BODY_GROUP, HostingSession::groupBody("팀", "0001", 1)));
    // LOAD_END's header names another server: the load is still s1's.
    std::optional<Packet> ok = s.ask(LOAD_END, "acme", "s2");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->command(), LOAD_OK);
    EXPECT_EQ(serverInfo("GroupVersion", "s1"), "1");
    EXPECT_EQ(serverInfo("GroupVersion", "s2"), "");
}

// Pellmar killed with SIGKILL at each stage of a load: with statements staged, with LOAD_END
// on its way (the kill lands before, during or after the commit, at a point that moves a
// little each round), and after LOAD_OK. Whenever it dies, the chart version counts exactly
// the loads whose rows are there.
TEST_F(ChannelSafety, AKilledPellmarLeavesTheVersionMatchingTheRows) {
    {
        HostingSession s = session();
        ASSERT_EQ(add(s, serverRecord("acme", "s1"))->command(), ADD_SERVER);
    }
    auto killPellmar = [&] {
        pid_t pid = home_.pellmarPid();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText();
    };
    auto loaded = [&] {
        return std::stoi(
            home_.scalar("SELECT COUNT(*) FROM GroupTbl WHERE ServerID = 's1' AND "
                         "GroupID <> '00'"));
    };
    auto version = [&] {
        std::string v = serverInfo("GroupVersion", "s1");
        return v.empty() ? 0 : std::stoi(v);
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        HostingSession s = session();
        ASSERT_TRUE(s.send(LOAD_BEGIN, "acme", "s1"));
        std::string id = "01" + std::to_string(10 + round);
        ASSERT_TRUE(s.send(GROUP_ADD, "acme", "s1", BODY_GROUP,
                           HostingSession::groupBody("팀", id, round)));
        if (round == 0) {
            ASSERT_TRUE(s.nothingBeforeCheck());  // staged, not committed
        } else if (round == 7) {
            std::optional<Packet> ok = s.ask(LOAD_END, "acme", "s1");
            ASSERT_TRUE(ok);
            ASSERT_EQ(ok->command(), LOAD_OK);
        } else {
            ASSERT_TRUE(s.send(LOAD_END, "acme", "s1"));
            std::this_thread::sleep_for(std::chrono::microseconds(round * 700));
        }
        killPellmar();
        EXPECT_EQ(version(), loaded());
    }
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM GroupTbl WHERE GroupID = '0110'"), "0");
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM GroupTbl WHERE GroupID = '0117'"), "1");
}

// The exit code of a child that, as the user `uid`, sends `request` to 127.0.0.1:port: 0 when
// an answer came, 1 when the connection was closed without one, 2 when nothing came in time.
int requestAsUser(uid_t uid, std::uint16_t port, const std::string& request) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            ::_exit(3);
        }
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
            ::_exit(4);
        }
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 15000) != 1) {
            ::_exit(2);
        }
        char answer[kHeaderSize];
        ::_exit(::recv(fd, answer, sizeof answer, 0) > 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ChannelSafety, ALocalPeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a socket of another user needs root";
    }
    const uid_t nobody = 65534;
    const std::string check = pack(HostingHeader::forTarget(CHECK_SERVERRUN, "acme", "s1"));
    EXPECT_EQ(requestAsUser(nobody, home_.port(), check), 1);
    EXPECT_TRUE(home_.waitForLog("refused: its socket belongs to user 65534"));
    // Pellmar's own user is served (this process is root, as Pellmar is).
    EXPECT_EQ(requestAsUser(::geteuid(), home_.port(), check), 0);
}

}  // namespace
}  // namespace orvane::test
