// Two hosting machines on one PostgreSQL database: two real Pellmar processes with different
// host addresses each register, number and list only the servers of their own address.
#include <gtest/gtest.h>

#include "HostingSession.h"
#include "PellmarHome.h"
#include "TestDatabase.h"
#include "common/db/Schema.h"
#include "hosting/protocol/Packet.h"

namespace orvane::test {
namespace {

using namespace hosting;

ServerRecord newServer(const std::string& server) {
    ServerRecord r;
    r.siteID = "acme";
    r.serverID = server;
    r.serverName = "서버 " + server;
    r.userCount = 50;
    r.startDate = db::DbDate::ofDay(2026, 12, 1);
    r.endDate = db::DbDate::ofDay(2099, 1, 1);
    return r;
}

// The server names of every site that a Pellmar lists.
std::vector<std::string> listed(HostingSession& s) {
    std::vector<std::string> names;
    if (!s.send(REQUEST_SERVERLIST, "ambrel", "")) {
        return names;
    }
    while (auto p = s.next()) {
        if (p->command() == SERVER_RECORD) {
            names.push_back(ServerRecord::decode(p->body).serverName);
        }
        if (p->command() == LIST_END) {
            break;
        }
    }
    return names;
}

TEST(SharedDatabase, TwoHostingMachinesEachSeeOnlyTheirOwnServers) {
    if (!onPostgres()) {
        GTEST_SKIP() << "PostgreSQL only";
    }
    db::DatabaseLocation shared = freshTestDatabase({});
    {
        db::Database db(shared);
        db::schema::create(db);
    }
    PellmarHome first(shared);
    PellmarHome second(shared);
    first.setHostAddress("10.1.0.1");
    second.setHostAddress("10.2.0.1");
    ASSERT_TRUE(first.startPellmar()) << first.stdoutText();
    ASSERT_TRUE(second.startPellmar()) << second.stdoutText();

    HostingSession a(first.connect());
    HostingSession b(second.connect());
    // Each machine numbers its own servers from the first port.
    for (auto [session, id] :
         {std::pair{&a, "one"}, std::pair{&b, "two"}, std::pair{&a, "three"}}) {
        std::optional<Packet> echo =
            session->ask(ADD_SERVER, "acme", id, BODY_SERVER, newServer(id).encode());
        ASSERT_TRUE(echo) << id;
        ASSERT_EQ(echo->command(), ADD_SERVER) << id;
    }
    EXPECT_EQ(first.scalar("SELECT IPAddr || ':' || Port FROM ServerInfo WHERE ServerID = 'one'"),
              "10.1.0.1:9201");
    EXPECT_EQ(first.scalar("SELECT IPAddr || ':' || Port FROM ServerInfo WHERE ServerID = 'two'"),
              "10.2.0.1:9201");
    EXPECT_EQ(first.scalar("SELECT Port FROM ServerInfo WHERE ServerID = 'three'"), "9202");

    EXPECT_EQ(listed(a), (std::vector<std::string>{"서버 one", "서버 three"}));
    EXPECT_EQ(listed(b), (std::vector<std::string>{"서버 two"}));
}

}  // namespace
}  // namespace orvane::test
