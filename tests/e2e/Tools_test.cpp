// The client library's session, orvane-client and orvane-load against the real server.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "E2eServer.h"
#include "FreePort.h"
#include "ProgramRun.h"
#include "TestClient.h"
#include "TestDatabase.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"
#include "tools/ChartText.h"
#include "tools/ClientSession.h"
#include "tools/ClientTexts.h"
#include "tools/PacketReader.h"

namespace orvane::test {
namespace {

using tools::ClientSession;
using tools::LoginFields;
using tools::MessengerClient;

// Splits bar-delimited text into the fields between consecutive bars. The first character is
// skipped as the opening bar, and text after the last bar is dropped, so "|a|b|" gives {"a","b"},
// "|a|b" gives {"a"} and "" gives {}.
std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 1;
    for (std::size_t bar = text.find('|', at); bar != std::string::npos; bar = text.find('|', at)) {
        out.push_back(text.substr(at, bar - at));
        at = bar + 1;
    }
    return out;
}

// One server is started for the whole suite and destroyed after its last test. Every test here
// shares its state, including users logged in by earlier tests.
class Tools : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<E2eServer>();
        ASSERT_TRUE(server_->start());
    }
    // Resetting the pointer destroys the E2eServer once the suite ends.
    static void TearDownTestSuite() { server_.reset(); }

    // A connected client and a session on it.
    struct User {
        // Members are destroyed in reverse order, so the session goes before the client it was
        // built from.
        MessengerClient client;
        std::unique_ptr<ClientSession> session;
    };
    // Uses EXPECT, not ASSERT, so a failed connect is reported but a User is still returned.
    static std::unique_ptr<User> connectUser() {
        auto u = std::make_unique<User>();
        EXPECT_TRUE(u->client.connect("127.0.0.1", server_->port()));
        u->session = std::make_unique<ClientSession>(u->client);
        return u;
    }
    // The server makes a connection findable just after ENDSERVICE; a request it serves only
    // on logged-in connections is handled after that step, so its answer confirms it.
    static bool confirmLoggedIn(User& u) {
        // The user's own id is the request text. Packets that arrive before the answer are read
        // and discarded.
        u.client.sendText(protocol::REQUEST_USERINFO, u.session->userID());
        // Reads at most 20 packets, waiting up to 10 s for each. A timeout returns false at once,
        // and so do 20 unrelated packets.
        for (int i = 0; i < 20; ++i) {
            auto p = u.client.receive(std::chrono::seconds(10));
            if (!p || p->header.command == protocol::REQUEST_USERINFO) {
                return p.has_value();
            }
        }
        return false;
    }
    // An empty version is the default, and the session test uses it to get the chart sent.
    static LoginFields fields(const std::string& user, const std::string& password,
                              const std::string& version = "") {
        LoginFields f;
        f.userID = user;
        f.password = password;
        f.chartVersion = version;
        return f;
    }

    static std::unique_ptr<E2eServer> server_;
};

std::unique_ptr<E2eServer> Tools::server_;

// With chart version "7" the server skips the chart and starts loading groups and online users.
// With an empty version it sends the chart, which starts with ADD_TEAM. Every successful login
// still ends with ENDSERVICE.
TEST_F(Tools, SessionLogsInWhicheverChartSignalTheServerGives) {
    struct Case {
        std::string version;
        bool chartSent;
        std::vector<int> start;
    };
    const Case cases[] = {
        {"7",
         false,
         {protocol::STARTSERVICE, protocol::SERVERNAME, protocol::START_LOAD_GROUP,
          protocol::ONLINE_USERINFO_SMALL}},
        {"", true, {protocol::STARTSERVICE, protocol::SERVERNAME, protocol::ADD_TEAM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chart version \"" + c.version + "\"");
        // A fresh connection per case, so kim logs in twice on the shared server.
        auto kim = connectUser();
        auto result =
            kim->session->login(kim->session->withDefaults(fields("kim", "kim1234", c.version)),
                                std::chrono::seconds(10));
        ASSERT_TRUE(result.loggedIn);
        std::vector<int> got = commandsOf(result.packets);
        ASSERT_GE(got.size(), c.start.size());
        // Compares only the leading commands of the sequence, whose length is taken from the case.
        EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + static_cast<long>(c.start.size())),
                  c.start);
        EXPECT_EQ(got.back(), protocol::ENDSERVICE);
        EXPECT_EQ(kim->session->login()->chartSent(), c.chartSent);
        EXPECT_EQ(kim->session->groupID(), "0001");
        if (c.chartSent) {
            // Version, name and department are checked here only when the chart was sent. groupID
            // is checked for both cases above.
            EXPECT_EQ(kim->session->login()->chartVersion(), "7");
            EXPECT_EQ(kim->session->displayName(), "김민준");
        }
    }
}

TEST_F(Tools, SessionReportsARefusedLogin) {
    auto park = connectUser();
    auto result = park->session->login(park->session->withDefaults(fields("park", "wrong")),
                                       std::chrono::seconds(10));
    EXPECT_FALSE(result.loggedIn);
    // 11 is the refusal code the server gives for this wrong password, passed through by the
    // session.
    EXPECT_EQ(result.refusal, 11);
    EXPECT_FALSE(park->session->loggedIn());
}

TEST_F(Tools, MemoStateAndNoticeBetweenTwoSessions) {
    auto kim = connectUser();
    auto lee = connectUser();
    ASSERT_TRUE(kim->session
                    ->login(kim->session->withDefaults(fields("kim", "kim1234", "7")),
                            std::chrono::seconds(10))
                    .loggedIn);
    ASSERT_TRUE(
        lee->session
            ->login(lee->session->withDefaults(fields("lee", "lee1234")), std::chrono::seconds(10))
            .loggedIn);
    // lee must be findable before kim sends, or the memo could miss it.
    ASSERT_TRUE(confirmLoggedIn(*lee));

    ASSERT_TRUE(kim->session->memo("lee", "회의는 3시 | 본관"));
    auto memo = lee->client.receive(std::chrono::seconds(10));
    // Skip kim's CHANGE_ONSTATE if lee saw it only now.
    while (memo && memo->header.command != protocol::MEMO_COMMAND) {
        memo = lee->client.receive(std::chrono::seconds(10));
    }
    ASSERT_TRUE(memo);
    // In the memo text, field 1 is the sender, field 3 the recipient and field 9 the body.
    std::vector<std::string> f = fieldsOf(memo->textUtf8());
    ASSERT_GE(f.size(), 10u);
    EXPECT_EQ(f[1], "kim");
    EXPECT_EQ(f[3], "lee");
    EXPECT_EQ(f[9], "회의는 3시 ");  // the protocol has no escape: "|" splits the field

    // lee's department came from the chart: the state change names it.
    ASSERT_TRUE(lee->session->changeState(true, "회의 중"));
    // kim reads up to 10 packets for the state change. Others, such as login broadcasts, may come
    // first.
    bool seen = false;
    for (int i = 0; i < 10 && !seen; ++i) {
        auto p = kim->client.receive(std::chrono::seconds(10));
        ASSERT_TRUE(p);
        seen = p->header.command == protocol::CHANGE_USERSTATE;
        if (seen) {
            // The department "0002" is the one lee's session took from the chart, and the flag
            // true is sent as "1".
            EXPECT_EQ(p->textUtf8(), "|lee|0002|회의 중|1|");
        }
    }
    EXPECT_TRUE(seen);

    // lee may post: the write is broadcast with the key the database gave, and fetched by it.
    ASSERT_TRUE(lee->session->writeNotice("공지", "내일 휴무"));
    std::optional<tools::ReceivedPacket> notice;
    // Stops at the first PUBLIC_MESSAGE or after 10 packets, whichever comes first.
    for (int i = 0; i < 10 && !(notice && notice->header.command == protocol::PUBLIC_MESSAGE);
         ++i) {
        notice = kim->client.receive(std::chrono::seconds(10));
    }
    ASSERT_TRUE(notice && notice->header.command == protocol::PUBLIC_MESSAGE);
    std::vector<std::string> n = fieldsOf(notice->textUtf8());
    // Of the notice's 7 fields, field 1 is the key the database assigned, 2 the title, 3 the
    // author id and 6 the body.
    ASSERT_EQ(n.size(), 7u);
    EXPECT_EQ(n[0], "0");
    EXPECT_EQ(n[2], "공지");
    EXPECT_EQ(n[3], "lee");
    EXPECT_EQ(n[6], "내일 휴무");
    // The second argument, "9", comes back as the answer's first field. The answer adds the
    // author's name after the author id.
    ASSERT_TRUE(kim->session->requestNotice(n[1], "9"));
    std::optional<tools::ReceivedPacket> fetched;
    for (int i = 0; i < 10 && !(fetched && fetched->header.command == protocol::REQUEST_PUBLICMSG);
         ++i) {
        fetched = kim->client.receive(std::chrono::seconds(10));
    }
    ASSERT_TRUE(fetched && fetched->header.command == protocol::REQUEST_PUBLICMSG);
    EXPECT_EQ(fieldsOf(fetched->textUtf8()),
              (std::vector<std::string>{"9", n[1], "공지", "lee", "이서연", n[5], "내일 휴무"}));
}

TEST_F(Tools, CommandLineClientLogsInAndSendsAMemo) {
    TestClient choi(server_->port());
    ASSERT_TRUE(choi.loginOk("choi", "choi1234"));
    // The REQUEST_USERINFO answer shows choi is findable before the program sends memos.
    choi.sendText(protocol::REQUEST_USERINFO, "choi");
    ASSERT_TRUE(choi.waitFor(protocol::REQUEST_USERINFO));
    ProgramResult run =
        runProgram("orvane-client",
                   {"--port", std::to_string(server_->port()), "--wait", "200", "login", "park",
                    "park1234", "memo", "choi", "안녕하세요", "multimemo", "choi;kim", "점심 약속"},
                   server_->home());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("logged in as park"), std::string::npos) << run.output;
    auto first = choi.waitFor(protocol::MEMO_COMMAND);
    ASSERT_TRUE(first);
    EXPECT_EQ(fieldsOf(first->textUtf8()).at(9), "안녕하세요");
    auto second = choi.waitFor(protocol::MEMO_COMMAND);
    ASSERT_TRUE(second);
    // The multimemo to "choi;kim" reaches choi as a second, ordinary MEMO_COMMAND from park.
    std::vector<std::string> f = fieldsOf(second->textUtf8());
    EXPECT_EQ(f.at(1), "park");
    EXPECT_EQ(f.at(3), "choi");
    EXPECT_EQ(f.at(9), "점심 약속");

    ProgramResult refused = runProgram(
        "orvane-client",
        {"--port", std::to_string(server_->port()), "--wait", "0", "login", "park", "nope"},
        server_->home());
    // A refused login makes the program exit with 1 and print the server's refusal code.
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("login refused: 11"), std::string::npos) << refused.output;
}

TEST_F(Tools, LoadGeneratorRunsEachScenarioToTheEnd) {
    const std::string port = std::to_string(server_->port());
    const std::vector<std::vector<std::string>> runs = {
        {"storm", "--users", "4"},
        {"relay", "--pairs", "2", "--seconds", "1"},
        {"presence", "--users", "4", "--window", "2", "--seconds", "1"},
    };
    // args is a copy, so appending the port and timeout leaves the table unchanged for the next
    // scenario.
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args.front());
        args.insert(args.end(), {"--port", port, "--timeout", "60"});
        // Each scenario gets 90 s, above the 60 s timeout passed to the generator.
        ProgramResult run =
            runProgram("orvane-load", args, server_->home(), std::chrono::seconds(90));
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

// The generated organisation is one the server serves: a generated user logs in with the
// common password and finds its department.
TEST(ToolsGenerate, ServerServesTheGeneratedOrganisation) {
    // A separate server and a fresh database, so the generated users don't mix with the suite's
    // organisation.
    ServerProcess server;
    pointSettingsAt(freshTestDatabase(server.home() / "OrvaneDB.db"), server.home());
    ASSERT_EQ(runProgram("Dbmend", {"--create"}, server.home()).exitCode, 0);
    ProgramResult gen = runProgram(
        "orvane-load", {"generate", "--employees", "30", "--departments", "4"}, server.home());
    ASSERT_EQ(gen.exitCode, 0) << gen.output;
    // A second run without counts exits with 1.
    EXPECT_EQ(runProgram("orvane-load", {"generate"}, server.home()).exitCode, 1);

    std::uint16_t port = freeLoopbackPort();
    ASSERT_TRUE(server.start({"--headless", "--port", std::to_string(port)}));
    MessengerClient client;
    // The server starts in the background, so connecting is retried until it accepts.
    ASSERT_TRUE(waitUntil([&] { return client.connect("127.0.0.1", port); }));
    ClientSession session(client);
    LoginFields f;
    f.userID = "u00007";
    f.password = "load1234";
    auto result = session.login(session.withDefaults(f), std::chrono::seconds(10));
    ASSERT_TRUE(result.loggedIn);
    // Generated user u00007 lands in department "0003", and its name is derived from its number.
    EXPECT_EQ(session.groupID(), "0003");
    EXPECT_EQ(session.displayName(), "사용자00007");
}

// The socket-free parts the load generator relies on.
TEST(ToolsParsing, ReaderCutsAStreamAtAnyPointAndRefusesAnImpossibleLength) {
    // Two packets back to back: a memo and a bare ENDSERVICE.
    auto text = protocol::textMessage(protocol::MEMO_COMMAND, "|a|b|", "");
    std::string stream =
        protocol::pack(text.header, &text.body, "") +
        protocol::pack(protocol::justCommandHeader(protocol::ENDSERVICE, ""), nullptr, "");
    // Cuts the stream at every 7th byte, from 0 to its end. Whatever the cut, the two halves must
    // give exactly the two frames in order, none lost or doubled.
    for (std::size_t cut = 0; cut <= stream.size(); cut += 7) {
        tools::PacketReader reader;
        reader.append(std::string_view(stream).substr(0, cut));
        std::vector<int> got;
        while (auto f = reader.nextFrame()) {
            got.push_back(f->header.command);
        }
        reader.append(std::string_view(stream).substr(cut));
        while (auto f = reader.nextFrame()) {
            got.push_back(f->header.command);
            if (f->header.command == protocol::MEMO_COMMAND) {
                EXPECT_EQ(tools::PacketReader::textOf(*f), "|a|b|");
            }
        }
        EXPECT_EQ(got, (std::vector<int>{protocol::MEMO_COMMAND, protocol::ENDSERVICE})) << cut;
    }
    protocol::BASE huge = protocol::justCommandHeader(protocol::ADD_TEAM, "");
    huge.kind = 22;
    huge.setLength(9999999999);  // the widest the field holds, far above any body
    char bytes[protocol::kBaseSize];
    huge.toBytes(bytes);
    tools::PacketReader reader;
    reader.append(std::string_view(bytes, sizeof bytes));
    // A header whose length no body can match yields no frame and marks the reader bad.
    EXPECT_FALSE(reader.nextFrame());
    EXPECT_TRUE(reader.bad());
}

// park sits in the nested group "000201" inside "0002", after online entries with more fields.
// choi is absent, so the lookup is empty.
TEST(ToolsParsing, DepartmentIsFoundPastOnlineAndNestedEntries) {
    const std::string presence =
        "1|00|2|boss|1|10.0.0.1|0||0||b@x|010|1|0001|2|kim|0|k@x||3|"
        "1|0002|1|000201|2|lee|1|10.0.0.2|1|회의|1|proxy|l@x||2|park|0|||3|3|3|";
    EXPECT_EQ(tools::ChartText::findInPresence(presence, "park")->groupID, "000201");
    EXPECT_EQ(tools::ChartText::findInPresence(presence, "kim")->groupID, "0001");
    EXPECT_FALSE(tools::ChartText::findInPresence(presence, "choi"));
    // In the chart text, the first field is the version, and each user entry carries its display
    // name after the id.
    const std::string chart =
        "|7|1|00|본사|2|boss|대표|1.2.3.4|1|1|0||0||b@x|010|1|0001|총무|2|kim|김민준||0|0|0||0||||"
        "3|3|";
    auto kim = tools::ChartText::findInChart(chart, "kim");
    ASSERT_TRUE(kim);
    EXPECT_EQ(kim->groupID, "0001");
    EXPECT_EQ(kim->userName, "김민준");
    EXPECT_EQ(tools::ChartText::version(chart), "7");
}

}  // namespace
}  // namespace orvane::test
