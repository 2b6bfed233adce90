// The real Pellmar over its request channel: registering, the server commands' answers, the
// chart download, the member search and the delete cascade; starting and stopping a real
// OrvaneServer is in ServerSupervision_test.cpp.
#include <gtest/gtest.h>

#include "HostingSession.h"
#include "LogWait.h"
#include "PellmarHome.h"
#include "hosting/protocol/Packet.h"

namespace orvane::test {
namespace {

using namespace hosting;

// The port is left unset so that Pellmar assigns one. An end year of 2099 keeps the record valid
// for any test date.
ServerRecord newServer(const std::string& site, const std::string& server,
                       const std::string& name) {
    ServerRecord r;
    r.siteID = site;
    r.serverID = server;
    r.serverName = name;
    r.userCount = 50;
    r.startDate = db::DbDate::ofDay(2026, 12, 1);
    r.endDate = db::DbDate::ofDay(2099, 1, 1);
    return r;
}

class PellmarChannel : public ::testing::Test {
  protected:
    // Each test starts a fresh Pellmar in its own folder. A failed ASSERT here ends that test
    // before its body runs.
    void SetUp() override { ASSERT_TRUE(home_.startPellmar()) << home_.stdoutText(); }
    // Each call opens a new connection to the running Pellmar.
    HostingSession session() { return HostingSession(home_.connect()); }

    PellmarHome home_;
};

TEST_F(PellmarChannel, RegisteringTwoServersGivesTheNextPorts) {
    HostingSession s = session();
    // Ports are handed out from 9201 upward, one per registration. The expected port also names
    // the server, giving s9201 and s9202.
    for (int expected : {9201, 9202}) {
        std::string id = "s" + std::to_string(expected);
        ServerRecord r = newServer("acme", id, "서버 " + id);
        // ask sends one request and returns the single reply. The echo carries the port Pellmar
        // assigned, and the database must agree with it.
        std::optional<Packet> echo = s.ask(ADD_SERVER, "acme", id, BODY_SERVER, r.encode());
        ASSERT_TRUE(echo);
        ASSERT_EQ(echo->command(), ADD_SERVER);
        EXPECT_EQ(echo->header.serverID(), id);
        EXPECT_EQ(ServerRecord::decode(echo->body).port, expected);
        EXPECT_EQ(home_.scalar("SELECT Port FROM ServerInfo WHERE ServerID = '" + id + "'"),
                  std::to_string(expected));
    }
    // The same keys again: refused, nothing added.
    ServerRecord again = newServer("acme", "s9201", "다시");
    // resultOf reduces a reply to a (command, code) pair; re-using existing keys yields code 2 for
    // ADD_SERVER.
    EXPECT_EQ(resultOf(s.ask(ADD_SERVER, "acme", "s9201", BODY_SERVER, again.encode())),
              std::make_pair(int(ADD_SERVER), 2));
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM ServerInfo"), "2");
    // The record sent set no address, so the stored address is the host address that Pellmar fills
    // in.
    EXPECT_EQ(home_.scalar("SELECT IPAddr FROM ServerInfo WHERE ServerID = 's9202'"),
              PellmarHome::hostAddress());

    // The list, every site for "ambrel", one SERVER_RECORD per row between the markers.
    ASSERT_TRUE(s.send(REQUEST_SERVERLIST, "ambrel", ""));
    std::vector<int> codes;
    std::vector<std::string> names;
    while (auto p = s.next()) {
        codes.push_back(p->command());
        if (p->command() == SERVER_RECORD) {
            names.push_back(ServerRecord::decode(p->body).serverName);
        }
        if (p->command() == LIST_END) {
            break;
        }
    }
    // Exactly two records lie between the markers, because the refused duplicate added no row; the
    // names come in registration order.
    EXPECT_EQ(codes, (std::vector<int>{LIST_BEGIN, SERVER_RECORD, SERVER_RECORD, LIST_END}));
    EXPECT_EQ(names, (std::vector<std::string>{"서버 s9201", "서버 s9202"}));
}

TEST_F(PellmarChannel, ServerCommandsAnswerAsTheClientsExpect) {
    // The server is written straight into the database with the standard organisation and port
    // 9301, without going through the channel.
    home_.seedServer({"acme", "s1"}, Organisation::standard(), 9301);
    HostingSession s = session();

    std::optional<Packet> info = s.ask(REQUEST_SERVERINFO, "acme", "s1");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->command(), REQUEST_SERVERINFO);
    EXPECT_EQ(info->header.siteID(), "acme");
    ServerRecord r = ServerRecord::decode(info->body);
    EXPECT_EQ(r.serverName, "테스트서버");
    EXPECT_EQ(r.port, 9301);
    EXPECT_FALSE(r.running);
    // A server that is not running has the PID field at kPidAt filled with five zero bytes.
    EXPECT_EQ(info->body.substr(kPidAt, kPidWidth), std::string(5, '\0'));

    struct Case {
        std::uint8_t command;
        std::pair<int, int> result;
    };
    // For the unknown server ID "missing", each command answers with its own fixed (command, code)
    // pair and changes nothing.
    for (Case c : {Case{REQUEST_SERVERINFO, {3, 2}}, Case{STOP_SERVER, {12, 6}},
                   Case{MODIFY_SERVER, {6, 2}}}) {
        SCOPED_TRACE(int(c.command));
        EXPECT_EQ(resultOf(s.ask(c.command, "acme", "missing", BODY_SERVER,
                                 newServer("acme", "missing", "x").encode())),
                  c.result);
    }

    // Modify keeps the port of the body while the address is the stored one.
    r.serverName = "새이름";
    r.port = 9444;
    r.ipAddr = PellmarHome::hostAddress();
    std::optional<Packet> echo = s.ask(MODIFY_SERVER, "acme", "s1", BODY_SERVER, r.encode());
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->command(), MODIFY_SERVER);
    EXPECT_EQ(echo->body, r.encode());
    EXPECT_TRUE(s.nothingBeforeCheck());  // the version is raised after the echo
    // The three columns are joined into one string: the new name, port 9444 and a GroupVersion of
    // 8 after the raise.
    EXPECT_EQ(home_.scalar("SELECT ServerName || Port || GroupVersion FROM ServerInfo WHERE "
                           "ServerID = 's1'"),
              "새이름94448");
    // Another address takes the next port; the echo still shows the one sent.
    r.ipAddr = "192.0.2.1";
    echo = s.ask(MODIFY_SERVER, "acme", "s1", BODY_SERVER, r.encode());
    ASSERT_TRUE(echo);
    EXPECT_EQ(ServerRecord::decode(echo->body).port, 9444);
    EXPECT_EQ(home_.scalar("SELECT Port FROM ServerInfo WHERE ServerID = 's1'"), "9445");

    // A body that is not its type's size, answer-only and unused codes: nothing comes back.
    ASSERT_TRUE(s.raw().send(pack(HostingHeader(ADD_SERVER), BODY_SERVER, std::string(300, 'a'))));
    ASSERT_TRUE(s.send(LIST_END, "acme", "s1"));
    ASSERT_TRUE(s.send(35, "acme", "s1"));
    ASSERT_TRUE(s.send(MANAGER_ALIVE, "acme", "s1"));
    EXPECT_TRUE(s.nothingBeforeCheck());
    // The row count is still 1, so neither the malformed ADD_SERVER nor the other codes registered
    // anything.
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM ServerInfo"), "1");
}

TEST_F(PellmarChannel, ChartDownloadAndMemberSearch) {
    home_.seedServer({"acme", "s1"}, Organisation::standard(), 9301);
    HostingSession s = session();
    // The chart arrives as a stream: GROUPMAP_BEGIN, a GROUPMAP_SERVER summary, then GROUP_ADD and
    // MEMBER_ADD packets, ending with GROUPMAP_END.
    ASSERT_TRUE(s.send(REQUEST_GROUPMAP, "acme", "s1"));
    std::vector<int> codes;
    std::vector<std::string> ids;
    while (auto p = s.next()) {
        codes.push_back(p->command());
        if (p->command() == GROUPMAP_SERVER) {
            ServerSummary summary = ServerSummary::decode(p->body);
            EXPECT_EQ(summary.serverName, "테스트서버");
            EXPECT_EQ(summary.userCount, 50);
        } else if (p->command() == GROUP_ADD) {
            ids.push_back(GroupRecord::decode(p->body).groupID);
        } else if (p->command() == MEMBER_ADD) {
            MemberRecord m = MemberRecord::decode(p->body);
            ids.push_back(m.userID + "/" + m.passwd);
        }
        if (p->command() == GROUPMAP_END) {
            break;
        }
    }
    EXPECT_EQ(codes.front(), GROUPMAP_BEGIN);
    EXPECT_EQ(codes[1], GROUPMAP_SERVER);
    // Groups come first and then members, in the order they were seeded. Each member's password
    // arrives in its MEMBER_ADD body, as "kim/kim1234" shows.
    EXPECT_EQ(ids, (std::vector<std::string>{"0001", "0002", "000201", "kim/kim1234", "lee/lee1234",
                                             "park/park1234", "choi/choi1234"}));
    // A server that is not registered: the opening marker only.
    ASSERT_TRUE(s.send(REQUEST_GROUPMAP, "acme", "nope"));
    // For an unknown server, the check after the opening marker proves that no GROUPMAP_END
    // follows it.
    std::optional<Packet> only = s.next();
    ASSERT_TRUE(only);
    EXPECT_EQ(only->command(), GROUPMAP_BEGIN);
    EXPECT_TRUE(s.nothingBeforeCheck());

    // The one accepted form is a single equality on [UserID] with a quoted ID.
    std::optional<Packet> found =
        s.ask(SEARCH_MEMBER, "acme", "s1", BODY_CONDITION, encodeCondition("[UserID] = 'lee'"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->command(), SEARCH_MEMBER);
    MemberDetailRecord d = MemberDetailRecord::decode(found->body);
    EXPECT_EQ(d.userName, "이서연");
    EXPECT_EQ(d.groupName, "개발팀");
    EXPECT_EQ(d.email, "lee@example.com");
    // A quote in the ID, or any other form: no answer, and nothing of the query changes.
    for (const char* condition : {"[UserID] = 'lee' OR ''='", "[UserID] = 'x'' OR UserID <> ''",
                                  "[UserName] = '이서연'", "1=1"}) {
        SCOPED_TRACE(condition);
        ASSERT_TRUE(
            s.send(SEARCH_MEMBER, "acme", "s1", BODY_CONDITION, encodeCondition(condition)));
        EXPECT_TRUE(s.nothingBeforeCheck());
    }
    // Four members are still there, the ones seeded by standard(), so none of the refused
    // conditions changed a row.
    EXPECT_EQ(home_.scalar("SELECT COUNT(*) FROM Member"), "4");
}

TEST_F(PellmarChannel, DeleteCascadeLeavesOtherServersRowsUntouched) {
    home_.seedServer({"acme", "s1"}, Organisation::standard(), 9301);
    home_.seedServer({"acme", "s2"}, Organisation::standard(), 9302);
    home_.seedServer({"beta", "s1"}, Organisation::standard(), 9303);
    HostingSession s = session();
    std::optional<Packet> echo = s.ask(DELETE_SERVER, "acme", "s1");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->command(), DELETE_SERVER);
    // Each count is taken per site and server pair. beta/s1 shares acme/s1's server ID but not its
    // site, so it must keep its rows.
    for (const char* table : {"ServerInfo", "Member", "GroupTbl"}) {
        SCOPED_TRACE(table);
        auto count = [&](const char* site, const char* server) {
            return home_.scalar(std::string("SELECT COUNT(*) FROM ") + table + " WHERE SiteID = '" +
                                site + "' AND ServerID = '" + server + "'");
        };
        EXPECT_EQ(count("acme", "s1"), "0");
        EXPECT_NE(count("acme", "s2"), "0");
        EXPECT_NE(count("beta", "s1"), "0");
    }
}

}  // namespace
}  // namespace orvane::test
