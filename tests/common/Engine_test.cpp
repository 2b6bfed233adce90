// The network engine and dispatcher over real loopback sockets.
#include <sys/resource.h>

#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "EngineFixture.h"
#include "server/protocol/Messages.h"

namespace orvane::test {
namespace {

using Millis = std::chrono::milliseconds;
using protocol::BASE;

// Builds the complete bytes of a text packet, header and body, for sendRaw.
std::string textPacket(std::uint8_t command, const std::string& text) {
    protocol::TextMessage m = protocol::textMessage(command, text, "");
    return protocol::pack(m.header, &m.body, "");
}

// A header announcing `length` body bytes of the given kind.
std::string headerOnly(std::uint8_t command, std::uint8_t kind, std::size_t length) {
    BASE h = protocol::justCommandHeader(command, "");
    // Overwrites the kind and length that justCommandHeader set, so the header can announce a body
    // that never follows or that does not match its kind.
    h.kind = kind;
    h.setLength(length);
    std::string out(protocol::kBaseSize, '\0');
    h.toBytes(out.data());
    return out;
}

// User plus system CPU time of the whole process; the server runs in the same process, so its
// threads count too.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The two microsecond parts may add up to more than 1e6, and dividing the sum by 1e6 still
    // gives the right total.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

TEST_F(EngineTest, BeforeLoginOnlyAuthorizationAndGroupFormAreHandled) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto a = connect();
    // Sent before logging in, so no handler may run for it: only the later memo is recorded.
    ASSERT_TRUE(a.sendText(protocol::MEMO_COMMAND, "|early|"));
    login(a, "kim");
    ASSERT_TRUE(a.sendText(protocol::MEMO_COMMAND, "|later|"));
    expectReply(a, protocol::RECEIVE_ERRORCODE, "|3|1|");

    // b never logs in, yet its group-form request is answered, since that command is served before
    // login.
    auto b = connect();
    ASSERT_TRUE(b.sendJust(protocol::SUCCESS_GROUPFORM));
    auto p = b.receive(Millis(15000));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->header.command, protocol::STARTSERVICE);
    EXPECT_EQ(p->header.kind, protocol::kNoBody);
    // The reply header carries the server name from the configuration.
    EXPECT_EQ(p->header.serverNameView(), "test-server");

    auto memos = callsFor(protocol::MEMO_COMMAND);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].text, "|later|");
    // Two command lines are awaited: the early memo is logged as well as the later one, although
    // only the later one reached the handler.
    ASSERT_TRUE(waitForLog(logPath(), "3(MEMO_COMMAND) 명령분석전", 2));
    ASSERT_TRUE(waitForLog(logPath(), "SendBufferStructure(RECEIVE_ERRORCODE) : 전송전"));
    ASSERT_TRUE(waitForLog(logPath(), "Send_JustCommandMessage(STARTSERVICE) : 전송전"));
}

// A handler that may run on the I/O loop takes a packet there only when nothing of its
// connection waits for the work thread, so the connection's order holds; what it declines goes
// to the work thread's handler; what it takes is logged as a work thread logs it.
TEST_F(EngineTest, PacketsHandledOnTheLoopKeepTheConnectionsOrderAndItsLines) {
    std::atomic<int> onLoop{0};
    // Returning false declines the packet and sends it to the work thread's memo handler.
    handlers_.onTextOnLoop(
        protocol::MEMO_COMMAND, [&](server::LoopContext& ctx, std::string_view text) {
            if (text.substr(0, 6) != "|loop|") {
                return false;
            }
            // begin() is called before logging; the checks at the end expect the received,
            // analysis and command lines to come before "loop handler ran", as they do on a work
            // thread.
            ctx.begin();
            ctx.server.log("loop handler ran");
            ++onLoop;
            ctx.server.SendBufferStructure(ctx.connection, protocol::RECEIVE_ERRORCODE, "|3|9|");
            return true;
        });
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");

    setMemoGate(false);
    // Does not start with |loop|, so it is declined and held at the closed gate on its work
    // thread.
    ASSERT_TRUE(c.sendText(protocol::MEMO_COMMAND, "|slow|"));  // declined: held on its thread
    ASSERT_TRUE(waitForCalls(protocol::MEMO_COMMAND, 1));
    // Qualifies for the loop, but an earlier packet of its connection is still waiting, so it must
    // follow on the work thread.
    ASSERT_TRUE(c.sendText(protocol::MEMO_COMMAND, "|loop|behind|"));  // must wait its turn
    // Third receive line: after the login, |slow| and |loop|behind| have both been read, so the
    // second memo was queued while the first was held.
    ASSERT_TRUE(waitForLog(logPath(), "22 구조체를 받는다.", 3));      // read while the first waits
    setMemoGate(true);
    // Both replies are |3|1| from the work-thread handler, and onLoop stays 0.
    expectReply(c, protocol::RECEIVE_ERRORCODE, "|3|1|");
    expectReply(c, protocol::RECEIVE_ERRORCODE, "|3|1|");
    auto memos = callsFor(protocol::MEMO_COMMAND);
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0].text, "|slow|");
    EXPECT_EQ(memos[1].text, "|loop|behind|");
    EXPECT_EQ(onLoop.load(), 0);

    // The work thread counts its input handled just after it sent the reply.
    auto served = server_->engine().sockets().find("kim");
    ASSERT_TRUE(served);
    // Waits until the work thread counts its input handled; until then the next |loop| packet
    // could still be sent to the work thread.
    ASSERT_TRUE(waitUntil([&] { return served->inputWaiting() == 0; }));
    // Nothing of this connection waits now, so the loop handler takes it; it does not record, so
    // the memo count stays at 2.
    ASSERT_TRUE(c.sendText(protocol::MEMO_COMMAND, "|loop|now|"));
    expectReply(c, protocol::RECEIVE_ERRORCODE, "|3|9|");
    EXPECT_EQ(onLoop.load(), 1);
    EXPECT_EQ(callsFor(protocol::MEMO_COMMAND).size(), 2u);
    // Four event ends: the login, |slow|, |loop|behind| and |loop|now|.
    ASSERT_TRUE(waitForLog(logPath(), "Event처리 종료", 4));
    std::string log = logText();
    std::size_t ran = log.find("loop handler ran");
    ASSERT_NE(ran, std::string::npos);
    // rfind from the loop line finds the latest lines before it, which belong to the packet the
    // loop handler took.
    std::size_t received = log.rfind("22 구조체를 받는다.", ran);
    std::size_t analysis = log.rfind("Analysis 시작합니다.", ran);
    std::size_t command = log.rfind("3(MEMO_COMMAND) 명령분석전", ran);
    std::size_t sent = log.find("SendBufferStructure(RECEIVE_ERRORCODE) : 전송전", ran);
    std::size_t end = log.find("Event처리 종료", ran);
    ASSERT_NE(received, std::string::npos);
    EXPECT_LT(received, analysis);
    EXPECT_LT(analysis, command);
    EXPECT_LT(sent, end);
    ASSERT_NE(end, std::string::npos);
}

TEST_F(EngineTest, UnknownCodeIsLoggedWithAnEmptyNameAndTheConnectionStaysOpen) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto c = connect();
    // An unknown code sent before login; the login that follows succeeding shows the connection
    // stayed open.
    ASSERT_TRUE(c.sendJust(200));
    login(c, "kim");
    ASSERT_TRUE(waitForLog(logPath(), "200() 명령분석전"));
    std::string log = logText();
    EXPECT_LT(log.find("Analysis 시작합니다."), log.find("200() 명령분석전"));
    EXPECT_LT(log.find("200() 명령분석전"), log.find("Event처리 종료"));
}

TEST_F(EngineTest, BodylessMemoAndUnparsableBodiesAreSkippedAndLaterPacketsStillServed) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    // A memo needs a text body: this one is skipped, though it is still logged at the command
    // line.
    ASSERT_TRUE(c.sendJust(protocol::MEMO_COMMAND));  // needs a text: skipped
    // Kind 23 with a 3-byte body cannot be parsed as a memo and is dropped before the command
    // line.
    ASSERT_TRUE(c.sendRaw(headerOnly(protocol::MEMO_COMMAND, 23, 3) + "abc"));  // kind 23
    // A 4-byte body is too short for a kind-3 record, so it is dropped too.
    ASSERT_TRUE(c.sendRaw(headerOnly(16, 3, 4) + "abcd"));  // shorter than kind 3
    auto r = protocol::Record::blank(3);
    r.setTail(0, "kim;lee;");
    ASSERT_TRUE(c.sendRecord(16, r));
    ASSERT_TRUE(c.sendText(protocol::MEMO_COMMAND, "|ok|"));
    expectReply(c, protocol::RECEIVE_ERRORCODE, "|3|1|");

    auto memos = callsFor(protocol::MEMO_COMMAND);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].text, "|ok|");
    auto records = callsFor(16);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "kim;lee;");
    // A blank kind-3 record arrives with four tails.
    EXPECT_EQ(records[0].tails, 4u);
    // The bodyless memo is logged; the unparsable ones are dropped before the command line.
    ASSERT_TRUE(waitForLog(logPath(), "3(MEMO_COMMAND) 명령분석전", 2));
    // Two memo lines: the bodyless memo and |ok|; the kind-23 packet adds none.
    EXPECT_EQ(countOf(logText(), "3(MEMO_COMMAND) 명령분석전"), 2u);
    // One line for command 16: only the well-formed record.
    EXPECT_EQ(countOf(logText(), "16(REQUEST_FILETRANSFER) 명령분석전"), 1u);
}

TEST_F(EngineTest, PacketArrivingInPiecesWithinTheBoundIsReadWhole) {
    server::NetSettings net;
    net.packetTimeout = Millis(5000);
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto c = connect();
    std::string p = textPacket(protocol::GET_AUTHORIZATION, "|kim|10.0.0.1|");
    std::size_t at = 0;
    // Pieces end at byte 10, 50 and 60; with the 54-byte header that a later test's log line
    // reports, the first two end inside the header and the third inside the body.
    for (std::size_t cut : {std::size_t(10), std::size_t(50), std::size_t(60)}) {
        ASSERT_TRUE(c.sendRaw(p.substr(at, cut - at)));
        at = cut;
        std::this_thread::sleep_for(Millis(30));  // separate segments, well inside the bound
    }
    ASSERT_TRUE(c.sendRaw(p.substr(60)));
    expectReply(c, protocol::RECEIVE_ERRORCODE, "|27|11|");
}

TEST_F(EngineTest, PeerFasterThanItsWorkThreadIsHeldBackAndResumedInOrder) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    int small = 16 * 1024;
    ::setsockopt(c.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setMemoGate(false);
    const int count = 4000;
    std::atomic<std::size_t> sent{0};
    std::thread sender([&] {
        for (int i = 0; i < count; ++i) {
            std::string p = textPacket(protocol::MEMO_COMMAND,
                                       "|" + std::to_string(i) + "|" + std::string(250, 'm') + "|");
            if (!c.sendRaw(p)) {
                return;
            }
            sent += p.size();
        }
    });
    // More than the engine lets wait for a busy work thread (256 KiB): reading this
    // connection pauses while the handler is held, and must resume when it is let go.
    EXPECT_TRUE(waitUntil([&] { return sent.load() > 300 * 1024; }));
    setMemoGate(true);
    sender.join();
    ASSERT_TRUE(waitForCalls(protocol::MEMO_COMMAND, count));
    auto memos = callsFor(protocol::MEMO_COMMAND);
    ASSERT_EQ(memos.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Checks order by prefix: for i = 37 it compares the first 4 characters with "|37|".
        ASSERT_EQ(memos[static_cast<std::size_t>(i)].text.substr(0, 2 + std::to_string(i).size()),
                  "|" + std::to_string(i) + "|");
    }
}

TEST_F(EngineTest, HeaderThenSilenceIsClosedAfterTheBoundWithoutSpinning) {
    server::NetSettings net;
    net.packetTimeout = Millis(300);
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto c = connect();
    double cpuBefore = processCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    // A header announcing 100 body bytes whose body is never sent.
    ASSERT_TRUE(c.sendRaw(headerOnly(protocol::MEMO_COMMAND, 22, 100)));
    ASSERT_TRUE(c.waitClosed(Millis(15000)));
    auto elapsed = std::chrono::steady_clock::now() - t0;
    double cpu = processCpuSeconds() - cpuBefore;
    EXPECT_GE(elapsed, Millis(300));
    // Waiting is done by timers, not by retrying reads: far less CPU than time went by.
    EXPECT_LT(cpu, std::chrono::duration<double>(elapsed).count() * 0.5);
    ASSERT_TRUE(waitForLog(logPath(), "Close Event 실행"));
    std::string log = logText();
    EXPECT_NE(log.find("Resource temporarily unavailable. "), std::string::npos);
    EXPECT_NE(log.find("Packet incomplete after 300 ms (54 bytes)"), std::string::npos);
    // The packet never completed, so no command was analysed.
    EXPECT_EQ(log.find("명령분석전"), std::string::npos);
    EXPECT_TRUE(waitAllFree());
}

TEST_F(EngineTest, CloseInTheMiddleOfAHeaderDiscardsThePacketAndFreesTheObject) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    {
        auto c = connect();
        // 20 bytes end inside the header; leaving the scope closes the client.
        ASSERT_TRUE(c.sendRaw(textPacket(protocol::MEMO_COMMAND, "|x|").substr(0, 20)));
    }
    ASSERT_TRUE(waitForLog(logPath(), "Close Event 실행"));
    EXPECT_TRUE(waitAllFree());
    EXPECT_EQ(logText().find("명령분석전"), std::string::npos);
    EXPECT_TRUE(waitForCalls(kCloseCall, 1));
}

TEST_F(EngineTest, BodyAboveTheLimitClosesTheConnection) {
    server::NetSettings net;
    net.maxBodyBytes = 1000;
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto c = connect();
    // Refused as soon as the header is read, without waiting for any body.
    ASSERT_TRUE(c.sendRaw(headerOnly(protocol::MEMO_COMMAND, 22, 99999999)));
    EXPECT_TRUE(c.waitClosed(Millis(15000)));
    ASSERT_TRUE(waitForLog(logPath(), "Packet body of 99999999 bytes refused (limit 1000)"));
    EXPECT_TRUE(waitAllFree());
}

TEST_F(EngineTest, ReusedConnectionObjectStartsClean) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    {
        auto c = connect();
        login(c, "kim");
        auto conn = onlyConnection();
        // Marks the object superseded and sets an authenticated user before the peer leaves, so
        // the reuse below must clear both.
        conn->setSuperseded(true);
        conn->setAuthenticatedUser("kim");
        EXPECT_EQ(conn->userId(), "kim");
    }
    ASSERT_TRUE(waitAllFree());
    auto again = connect();
    // Unauthenticated traffic, so the server handles something on the reused object before its
    // fields are checked.
    ASSERT_TRUE(again.sendJust(200));
    ASSERT_TRUE(waitForLog(logPath(), "200() 명령분석전"));
    ASSERT_EQ(server_->engine().sockets().size(), 1u);
    auto conn = onlyConnection();
    EXPECT_EQ(conn->state(), net::ConnState::Connected);
    EXPECT_EQ(conn->userId(), "");
    EXPECT_EQ(conn->clientAddress(), "");
    EXPECT_EQ(conn->authenticatedUser(), "");
    EXPECT_FALSE(conn->superseded());
    EXPECT_FALSE(conn->closing());
    EXPECT_EQ(server_->findUser("kim"), nullptr);
}

TEST_F(EngineTest, BroadcastReachesOnlyLoggedInUsersAndIsDroppedWhenNobodyIs) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto guest = connect();
    // Only an unauthenticated guest is connected, so the broadcast reports that nobody received
    // it.
    EXPECT_FALSE(server_->broadcastJustCommand(protocol::GROUPLIST_LOADING));

    auto a = connect();
    auto b = connect();
    login(a, "kim");
    login(b, "lee");
    EXPECT_TRUE(server_->broadcastJustCommand(protocol::GROUPLIST_LOADING));
    for (auto* c : {&a, &b}) {
        auto p = c->receive(Millis(15000));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->header.command, protocol::GROUPLIST_LOADING);
    }
    // The guest's first packet is the answer to its own request, not a broadcast.
    ASSERT_TRUE(guest.sendJust(protocol::SUCCESS_GROUPFORM));
    auto p = guest.receive(Millis(15000));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->header.command, protocol::STARTSERVICE);
}

TEST_F(EngineTest, FindUserGivesTheFirstLoggedInNotSupersededConnection) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto first = connect();
    auto second = connect();
    login(first, "kim", "10.0.0.1");
    login(second, "kim", "10.0.0.2");
    auto found = server_->findUser("kim");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->slot(), 0u);
    // The address narrows the match to the second connection; an address nobody used matches
    // nothing.
    EXPECT_EQ(server_->findUser("kim", "10.0.0.2")->slot(), 1u);
    EXPECT_EQ(server_->findUser("kim", "10.0.0.9"), nullptr);
    EXPECT_EQ(server_->findUser("lee"), nullptr);
    found->setSuperseded(true);
    ASSERT_NE(server_->findUser("kim"), nullptr);
    // With slot 0 superseded, the lookup falls through to slot 1.
    EXPECT_EQ(server_->findUser("kim")->slot(), 1u);
}

TEST_F(EngineTest, PoolSizeFollowsUserCountAndConnectionsGoToTheLeastLoadedThread) {
    struct Case {
        int userCount;
        int threads;
    } cases[] = {{25, 2}, {1000, 10}, {9, 0}, {100, 10}, {101, 10}, {10, 1}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(server::MessengerServer::workThreadsFor(c.userCount), c.threads) << c.userCount;
    }
    EXPECT_EQ(start({}, 9), server::MessengerServer::StartResult::NoWorkThreads);

    ASSERT_EQ(start({}, 25), server::MessengerServer::StartResult::Started);
    auto& pool = server_->engine().pool();
    ASSERT_EQ(pool.size(), 2);
    auto a = connect();
    auto b = connect();
    auto c = connect();
    for (auto* client : {&a, &b, &c}) {
        login(*client, "u");
    }
    // Least-loaded assignment: a goes to thread 0, b to thread 1, and c, with both at one, goes to
    // thread 0, giving loads 2 and 1.
    EXPECT_EQ(pool.load(0), 2);
    EXPECT_EQ(pool.load(1), 1);
    std::vector<int> threads;
    for (const Call& call : callsFor(protocol::GET_AUTHORIZATION)) {
        threads.push_back(call.thread);
    }
    EXPECT_EQ(threads, (std::vector<int>{0, 1, 0}));
    a.close();
    // Closing a lowers thread 0's load from 2 to 1.
    ASSERT_TRUE(waitUntil([&] { return pool.load(0) == 1; }));
}

TEST_F(EngineTest, InjectedItemRunsWithoutAConnection) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    server_->inject(protocol::ALARM_MESSAGE, std::string("|alarm|1|"));
    ASSERT_TRUE(waitForCalls(protocol::ALARM_MESSAGE, 1));
    auto call = callsFor(protocol::ALARM_MESSAGE).at(0);
    // An injected item is handled with no connection, yet it is logged at the command line like a
    // received one.
    EXPECT_FALSE(call.hasConnection);
    EXPECT_EQ(call.text, "|alarm|1|");
    ASSERT_TRUE(waitForLog(logPath(), "97(ALARM_MESSAGE) 명령분석전"));
}

TEST_F(EngineTest, CloseNotificationFiresOnce) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    auto conn = server_->findUser("kim");
    ASSERT_NE(conn, nullptr);
    // Two server-side closes plus the client's own close still give exactly one close record and
    // one close log line.
    server_->closeConnection(conn);
    server_->closeConnection(conn);
    c.close();
    ASSERT_TRUE(waitForCalls(kCloseCall, 1));
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(callsFor(kCloseCall).size(), 1u);
    ASSERT_TRUE(waitForLog(logPath(), "Close Event 실행"));
    EXPECT_EQ(countOf(logText(), "Close Event 실행"), 1u);
}

// A user's connection found before that user left, and queued to after its object went to the
// next peer: the new peer gets nothing and the sender hears so (a memo is then kept instead).
TEST_F(EngineTest, QueuingToAPeerThatLeftNeverReachesTheNextPeerOfItsConnection) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    auto kim = connect();
    login(kim, "kim");
    net::Peer found = server_->findPeer("kim");
    ASSERT_TRUE(found);
    kim.close();
    ASSERT_TRUE(waitForCalls(kCloseCall, 1));
    ASSERT_TRUE(waitAllFree());
    auto lee = connect();
    login(lee, "lee");
    net::Peer now = server_->findPeer("lee");
    // Both peers refer to the same connection object, so only something else in Peer can tell the
    // stale one from the current one.
    ASSERT_EQ(now.connection, found.connection) << "the object was not reused";
    EXPECT_FALSE(
        server_->relayText(found, protocol::MEMO_COMMAND, "|x|a|b|kim|for kim|", {}, nullptr));
    EXPECT_TRUE(
        server_->relayText(now, protocol::MEMO_COMMAND, "|x|a|b|lee|for lee|", {}, nullptr));
    expectReply(lee, protocol::MEMO_COMMAND, "|x|a|b|lee|for lee|");
}

TEST_F(EngineTest, ChangingThePortClosesEveryConnectionAndMovesTheListener) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    std::uint16_t oldPort = server_->port();
    auto c = connect();
    login(c, "kim");
    // changePort returns false on success; 0 takes a new port, which must differ from the old one.
    ASSERT_FALSE(server_->changePort(0));
    std::uint16_t newPort = server_->port();
    EXPECT_NE(newPort, oldPort);
    EXPECT_TRUE(c.waitClosed(Millis(15000)));
    EXPECT_TRUE(waitForCalls(kCloseCall, 1));
    tools::MessengerClient refused;
    // Nothing listens on the old port any more.
    EXPECT_FALSE(refused.connect("127.0.0.1", oldPort, Millis(2000)));
    auto fresh = connect(newPort);
    login(fresh, "lee");
}

TEST_F(EngineTest, PeerThatStopsReadingIsClosedWhenItsOutputPassesTheLimit) {
    server::NetSettings net;
    net.maxPendingOutputBytes = 64 * 1024;
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    auto conn = server_->findUser("kim");
    ASSERT_NE(conn, nullptr);
    std::string chunk(8000, 'x');
    // Kernel buffers take some; the rest piles up until the limit closes the connection.
    for (int i = 0; i < 100000 && !conn->closing(); ++i) {
        server_->SendBufferStructure(conn, protocol::MEMO_COMMAND, chunk);
    }
    // The limit set above, 64 KiB, appears in bytes.
    ASSERT_TRUE(waitForLog(logPath(), "Output for a peer passed 65536 bytes"));
    ASSERT_TRUE(waitAllFree());
}

TEST_F(EngineTest, PeerThatStopsReadingIsClosedWhenItsOutputStallsPastTheBound) {
    server::NetSettings net;
    // The same bound governs stalled output: once the peer stops reading for 300 ms, the
    // connection closes.
    net.packetTimeout = Millis(300);
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    auto conn = server_->findUser("kim");
    ASSERT_NE(conn, nullptr);
    // Far more than the socket buffers hold, far less than the output limit.
    std::string chunk(8000, 'x');
    for (int i = 0; i < 200; ++i) {
        server_->SendBufferStructure(conn, protocol::MEMO_COMMAND, chunk);
    }
    ASSERT_TRUE(waitForLog(logPath(), "Peer stopped reading for 300 ms"));
    ASSERT_TRUE(waitAllFree());
    // The close must come from the stall, not from the output size.
    EXPECT_EQ(logText().find("Output for a peer passed"), std::string::npos);
}

TEST_F(EngineTest, WebGatewayServesOnlyItsTwoCommandsFromAllowedAddresses) {
    ASSERT_EQ(start(), server::MessengerServer::StartResult::Started);
    std::uint16_t port = 0;
    // Tries 8100, 8107 and so on until changePort reports success with false.
    for (std::uint16_t p = 8100; p < 8999 && port == 0; p += 7) {
        if (!server_->changePort(p)) {
            port = p;
        }
    }
    ASSERT_NE(port, 0);
    tools::MessengerClient web;
    ASSERT_TRUE(web.connect("127.0.0.1", port, Millis(5000), false));
    // Raw text headers, command?kind?length, then the body: here command 3 with a 3-byte body,
    // which the gateway does not serve.
    ASSERT_TRUE(web.sendRaw("003?022?0003abc"));  // not served on a web gateway
    // Length 0010 matches the ten characters of |kim|memo|.
    ASSERT_TRUE(web.sendRaw("006?022?0010|kim|memo|"));
    ASSERT_TRUE(web.sendRaw("096?255?0000"));
    ASSERT_TRUE(waitForCalls(protocol::WEB_PUBLICMSG, 1));
    auto memo = callsFor(protocol::MEMO_MULTICOMMAND);
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo[0].text, "|kim|memo|");
    // The memo was recorded on channel 1, the channel of the gateway connection.
    EXPECT_EQ(memo[0].channel, 1);
    EXPECT_TRUE(callsFor(protocol::MEMO_COMMAND).empty());
}

TEST_F(EngineTest, WebGatewayRefusesAddressesNotListed) {
    server::NetSettings net;
    net.webGatewayAllow = {"10.9.9.9"};
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    std::uint16_t port = 0;
    for (std::uint16_t p = 8103; p < 8999 && port == 0; p += 7) {
        if (!server_->changePort(p)) {
            port = p;
        }
    }
    ASSERT_NE(port, 0);
    tools::MessengerClient web;
    ASSERT_TRUE(web.connect("127.0.0.1", port, Millis(5000), false));
    ASSERT_TRUE(web.sendRaw("096?255?0000"));
    EXPECT_TRUE(web.waitClosed(Millis(15000)));
    ASSERT_TRUE(waitForLog(logPath(), "Connection from 127.0.0.1 refused"));
    EXPECT_TRUE(callsFor(protocol::WEB_PUBLICMSG).empty());
}

}  // namespace orvane::test
