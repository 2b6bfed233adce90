// The engine against peers that misbehave: an oversized header behind complete packets, a
// reused connection object, peers that never log in, and what keep-alive is set to.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "EngineFixture.h"
#include "server/protocol/Messages.h"

namespace orvane::test {
namespace {

using Millis = std::chrono::milliseconds;

std::string textPacket(std::uint8_t command, const std::string& text) {
    protocol::TextMessage m = protocol::textMessage(command, text, "");
    return protocol::pack(m.header, &m.body, "");
}

std::string oversizedHeader() {
    protocol::BASE h = protocol::justCommandHeader(protocol::MEMO_COMMAND, "");
    h.kind = 22;
    h.setLength(99999999);
    std::string out(protocol::kBaseSize, '\0');
    h.toBytes(out.data());
    return out;
}

int socketOption(int fd, int level, int name) {
    int value = 0;
    socklen_t size = sizeof value;
    ::getsockopt(fd, level, name, &value, &size);
    return value;
}

}  // namespace

// Complete packets followed, in the same read, by a header announcing too large a body: every
// packet is handled (as the peer that sent it) before the close event, and the object, reused
// by the next peer, sees none of it.
TEST_F(EngineTest, PacketsBeforeAnOversizedHeaderRunBeforeTheCloseAndNeverOnTheNextPeer) {
    server::NetSettings net;
    net.maxBodyBytes = 1000;
    ASSERT_EQ(start(net, 10), server::MessengerServer::StartResult::Started);  // one work thread
    {
        auto c = connect();
        login(c, "kim");
        setMemoGate(false);  // the work thread waits in the first memo
        ASSERT_TRUE(c.sendRaw(textPacket(protocol::MEMO_COMMAND, "|first|") +
                              textPacket(protocol::MEMO_COMMAND, "|second|") + oversizedHeader()));
        ASSERT_TRUE(waitForCalls(protocol::MEMO_COMMAND, 1));
        ASSERT_TRUE(waitForLog(logPath(), "Packet body of 99999999 bytes refused"));
    }
    setMemoGate(true);
    ASSERT_TRUE(waitForCalls(kCloseCall, 1));
    ASSERT_TRUE(waitAllFree());
    auto next = connect();
    login(next, "lee");
    ASSERT_TRUE(next.sendText(protocol::MEMO_COMMAND, "|lee's|"));
    ASSERT_TRUE(waitForCalls(protocol::MEMO_COMMAND, 3));

    std::vector<Call> all = calls();
    std::vector<std::string> seen;
    for (const Call& call : all) {
        if (call.command == protocol::MEMO_COMMAND || call.command == kCloseCall) {
            seen.push_back(call.command == kCloseCall ? "close:" + call.user
                                                      : call.text + ":" + call.user);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"|first|:kim", "|second|:kim", "close:kim",
                                              "|lee's|:lee"}));
    EXPECT_EQ(server_->engine().sockets().size(), 1u);  // the object was reused
    // The old peer's answers went nowhere: the new one gets only its own.
    expectReply(next, protocol::RECEIVE_ERRORCODE, "|3|1|");
    EXPECT_FALSE(next.receive(Millis(300)).has_value());
}

// A job queued for a connection whose object serves another peer by the time it runs is
// dropped, close events included.
TEST_F(EngineTest, WorkForAnEarlierPeerOfTheObjectIsDropped) {
    ASSERT_EQ(start({}, 10), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    auto conn = onlyConnection();
    std::uint64_t stale = conn->generation() - 1;
    net::CSThread& thread = server_->engine().pool().thread(conn->workThread());
    thread.postPackets(conn, stale, textPacket(protocol::MEMO_COMMAND, "|stale|"));
    thread.postClose(conn, stale);
    ASSERT_TRUE(c.sendText(protocol::MEMO_COMMAND, "|current|"));
    ASSERT_TRUE(waitForCalls(protocol::MEMO_COMMAND, 1));
    expectReply(c, protocol::RECEIVE_ERRORCODE, "|3|1|");
    auto memos = callsFor(protocol::MEMO_COMMAND);
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0].text, "|current|");
    EXPECT_TRUE(callsFor(kCloseCall).empty());
    EXPECT_EQ(conn->state(), net::ConnState::LoggedIn);
}

TEST_F(EngineTest, ConnectionThatNeverLogsInIsClosedAfterTheBoundALoggedInOneStays) {
    server::NetSettings net;
    net.loginTimeout = Millis(400);
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto member = connect();
    login(member, "kim");
    auto silent = connect();
    EXPECT_TRUE(silent.waitClosed(Millis(15000)));
    ASSERT_TRUE(waitForLog(logPath(), "Connection from 127.0.0.1 not logged in after"));
    ASSERT_TRUE(waitForCalls(kCloseCall, 1));
    // Well past the bound, the logged-in connection is still served.
    std::this_thread::sleep_for(Millis(800));
    ASSERT_TRUE(member.sendText(protocol::MEMO_COMMAND, "|still here|"));
    expectReply(member, protocol::RECEIVE_ERRORCODE, "|3|1|");
}

TEST_F(EngineTest, WebGatewayConnectionIdleLongerThanTheBoundIsClosed) {
    server::NetSettings net;
    net.loginTimeout = Millis(600);
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    std::uint16_t port = 0;
    for (std::uint16_t p = 8117; p < 8999 && port == 0; p += 7) {
        if (!server_->changePort(p)) {
            port = p;
        }
    }
    ASSERT_NE(port, 0);
    tools::MessengerClient web;
    ASSERT_TRUE(web.connect("127.0.0.1", port, Millis(5000), false));
    // Packets keep it open: the bound counts from the last one.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(web.sendRaw("096?255?0000"));
        ASSERT_TRUE(waitForCalls(protocol::WEB_PUBLICMSG, static_cast<std::size_t>(i + 1)));
        std::this_thread::sleep_for(Millis(300));
    }
    EXPECT_TRUE(web.waitClosed(Millis(15000)));
    ASSERT_TRUE(waitForLog(logPath(), "Connection from 127.0.0.1 idle for"));
    EXPECT_TRUE(waitUntil([&] { return server_->engine().unpooledCount() == 0; }));
}

TEST_F(EngineTest, KeepAliveProbesFollowTheSettings) {
    server::NetSettings net;
    net.keepAliveIdle = std::chrono::seconds(42);
    net.keepAliveInterval = std::chrono::seconds(7);
    net.keepAliveProbes = 3;
    ASSERT_EQ(start(net), server::MessengerServer::StartResult::Started);
    auto c = connect();
    login(c, "kim");
    auto conn = onlyConnection();
    // The server's end of the connection: its peer is the client's local port.
    sockaddr_in local{};
    socklen_t size = sizeof local;
    ASSERT_EQ(::getsockname(c.fd(), reinterpret_cast<sockaddr*>(&local), &size), 0);
    int fd = -1;
    for (int candidate = 3; candidate < 1024 && fd < 0; ++candidate) {
        sockaddr_in peer{};
        socklen_t n = sizeof peer;
        if (candidate != c.fd() &&
            ::getpeername(candidate, reinterpret_cast<sockaddr*>(&peer), &n) == 0 &&
            peer.sin_port == local.sin_port) {
            fd = candidate;
        }
    }
    ASSERT_GE(fd, 0);
    EXPECT_EQ(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 42);
    EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 7);
    EXPECT_EQ(socketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
}

}  // namespace orvane::test
