/*
 * Builds a DailyLog in a temporary folder and fills a handler table with recording handlers in the
 * constructor, but creates the MessengerServer only in start(), so a test can add its own handlers
 * to handlers_ before starting. Every handler appends a Call to calls_ under mutex_ and notifies
 * changed_; waitForCalls and the closed memo gate both wait on that one condition variable. Tests
 * read copies of the record through calls() and callsFor(), so they never hold the lock. connect,
 * onlyConnection, waitAllFree and the other helpers that touch server_ need start() to have run
 * first, and the destructor stops the server only if one was made.
 */
#pragma once
// An in-process messenger server on 127.0.0.1 with the real engine, a real daily log in a
// temporary folder, and test handlers plugged into the real handler table. The handlers record
// what they were called with and answer the way later handlers will:
//   27 (text "|user|address|"): logs the connection in as user, answers RECEIVE_ERRORCODE
//      "|27|11|"; 71: answers STARTSERVICE; 3 (text): waits while the memo gate is closed,
//      then answers "|3|1|"; 16 (record);
//   6 (text) and 96 on web-gateway connections; 97 (text, injected); the close procedure.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LogWait.h"
#include "TempFolder.h"
#include "common/CFieldTokenizer.h"
#include "common/DailyLog.h"
#include "common/net/CSThread.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "tools/MessengerClient.h"

namespace orvane::test {

// One handler run as the fixture saw it; without a connection, channel stays -1 and user stays
// empty, while close records use kCloseCall as their command and channel 0.
struct Call {
    int command = -1;
    std::string text;
    bool hasConnection = false;
    int channel = -1;
    int thread = -1;
    // Tail count of a received record; only the record-16 handler sets it, and it is 0 for every
    // other call.
    std::size_t tails = 0;
    std::string user;  // the connection's user ID when the call ran
};

class EngineTest : public ::testing::Test {
  protected:
    using Millis = std::chrono::milliseconds;

    EngineTest() {
        // The name callback ignores its three arguments, so every line goes to the one file
        // log.txt under the folder.
        log_ = std::make_unique<DailyLog>(dir_.path() / "Log_OrvaneServer",
                                          [](int, int, int) { return std::string("log.txt"); });
        // EXPECT rather than ASSERT: a failed open is reported, but the handlers are still
        // installed and the test goes on.
        EXPECT_TRUE(log_->open());
        installHandlers();
    }
    ~EngineTest() override {
        if (server_) {
            server_->stop();
        }
    }

    // Calling it a second time replaces the earlier server object, as one test does after a start
    // that returned NoWorkThreads.
    server::MessengerServer::StartResult start(server::NetSettings net = {}, int userCount = 50,
                                               std::uint16_t port = 0) {
        // Zero is taken as unset and becomes 2, so connections are spread over two I/O loops.
        if (net.ioThreads == 0) {
            net.ioThreads = 2;  // connections on both loops, as on a bigger machine
        }
        server::ServerConfig config;
        config.userCount = userCount;
        config.serverName = "test-server";
        config.net = net;
        server_ = std::make_unique<server::MessengerServer>(
            config, handlers_, [this](std::string_view l) { log_->write(l); },
            [this](bool starting) { starting ? log_->holdLines() : log_->releaseLines(); });
        // A port of 0 is passed on unchanged; connect() later asks server_ for the port actually
        // bound.
        return server_->start(port);
    }

    tools::MessengerClient connect(std::uint16_t port = 0) {
        tools::MessengerClient c;
        EXPECT_TRUE(c.connect("127.0.0.1", port != 0 ? port : server_->port()));
        // Every connection must be greeted first; these checks report a failure but still return
        // the client.
        EXPECT_EQ(c.greeting(), "0731");
        return c;
    }

    // Logs the client in as user (through handler 27) and waits for the answer.
    void login(tools::MessengerClient& c, const std::string& user,
               const std::string& address = "10.0.0.1") {
        ASSERT_TRUE(c.sendText(protocol::GET_AUTHORIZATION, "|" + user + "|" + address + "|"));
        expectReply(c, protocol::RECEIVE_ERRORCODE, "|27|11|");
    }

    void expectReply(tools::MessengerClient& c, int command, const std::string& text) {
        // An ASSERT in a void helper ends only this helper, not the calling test, so a missing
        // reply still lets the test run on.
        auto p = c.receive(Millis(15000));
        ASSERT_TRUE(p.has_value()) << "no reply";
        EXPECT_EQ(p->header.command, command);
        EXPECT_EQ(p->textUtf8(), text);
    }

    std::filesystem::path logPath() const { return log_->currentPath(); }
    std::string logText() const { return readFile(logPath()); }

    // Returns a copy taken under the lock, so the caller can iterate while handler threads keep
    // appending.
    std::vector<Call> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Keeps recording order, which tests use to check the order in which packets were handled.
    std::vector<Call> callsFor(int command) {
        std::vector<Call> out;
        for (const Call& c : calls()) {
            if (c.command == command) {
                out.push_back(c);
            }
        }
        return out;
    }
    // Recounts matching calls on each notify, so waitForCalls(MEMO_COMMAND, 3) with two memos
    // recorded keeps waiting; returns false after 15 seconds.
    bool waitForCalls(int command, std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(15), [&] {
            std::size_t k = 0;
            for (const Call& c : calls_) {
                k += c.command == command ? 1 : 0;
            }
            return k >= n;
        });
    }

    std::shared_ptr<net::Connection> onlyConnection() {
        std::shared_ptr<net::Connection> found;
        // forEach leaves the last connection visited, so the result is meaningful only when the
        // table holds one; it is null when the table is empty.
        server_->engine().sockets().forEach([&](const auto& c) { found = c; });
        return found;
    }
    bool waitAllFree() {
        return waitUntil([&] {
            auto& s = server_->engine().sockets();
            // True once every connection object in the table is Free, that is, after closes have
            // completed and objects are ready for reuse.
            return s.countInState(net::ConnState::Free) == s.size();
        });
    }

    // While closed, the memo handler holds its work thread after recording the call.
    void setMemoGate(bool open) {
        std::lock_guard lock(mutex_);
        memoGateOpen_ = open;
        // Wakes memo handlers held on changed_ so they recheck the gate; anyone in waitForCalls
        // also wakes, recounts, and sleeps again if the count is still short.
        changed_.notify_all();
    }

    // Command value written only into close-procedure records, so callsFor(kCloseCall) selects
    // them.
    static constexpr int kCloseCall = 1000;

    TempFolder dir_;
    std::unique_ptr<DailyLog> log_;
    server::HandlerTable handlers_;
    std::unique_ptr<server::MessengerServer> server_;

  private:
    // Reads the channel, work-thread index and user ID at call time, so a later login or reuse of
    // the object does not change what was recorded.
    void record(server::HandlerContext& ctx, std::string text, std::size_t tails = 0) {
        std::lock_guard lock(mutex_);
        calls_.push_back(Call{ctx.header.command, std::move(text), ctx.connection != nullptr,
                              ctx.connection ? ctx.connection->channel() : -1, ctx.thread.index(),
                              tails, ctx.connection ? ctx.connection->userId() : ""});
        changed_.notify_all();
    }

    // Runs from the constructor, before start(), so the server built in start() receives the whole
    // table.
    void installHandlers() {
        using server::HandlerContext;
        handlers_.onText(protocol::GET_AUTHORIZATION, [this](HandlerContext& ctx,
                                                             std::string_view text) {
            record(ctx, std::string(text));
            // The login text has the form |user|address|, and the two next() calls take the user
            // and then the address.
            CFieldTokenizer t{std::string(text), '|'};
            std::string user = t.next();
            std::string address = t.next();
            // The connection is logged in before the reply is sent, so once the client reads
            // |27|11| the server already counts it as logged in.
            ctx.server.setLoggedIn(ctx.connection, user, address);
            ctx.server.SendBufferStructure(ctx.connection, protocol::RECEIVE_ERRORCODE, "|27|11|");
        });
        handlers_.onCommand(protocol::SUCCESS_GROUPFORM, [this](HandlerContext& ctx) {
            record(ctx, "");
            ctx.server.Send_JustCommandMessage(ctx.connection, protocol::STARTSERVICE);
        });
        handlers_.onText(protocol::MEMO_COMMAND, [this](HandlerContext& ctx,
                                                        std::string_view text) {
            // Records before waiting on the gate, so waitForCalls sees the memo while its work
            // thread is held.
            record(ctx, std::string(text));
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return memoGateOpen_; });
            // Unlocks before sending, so other handlers can record while this reply goes out.
            lock.unlock();
            ctx.server.SendBufferStructure(ctx.connection, protocol::RECEIVE_ERRORCODE, "|3|1|");
        });
        handlers_.onRecord(16, [this](HandlerContext& ctx, protocol::Record& r) {
            // Keeps only the first tail, or an empty text when there are no tails, plus the tail
            // count.
            record(ctx, r.tailCount() > 0 ? r.tail(0) : "", r.tailCount());
        });
        handlers_.onText(
            protocol::MEMO_MULTICOMMAND,
            [this](HandlerContext& ctx, std::string_view t) { record(ctx, std::string(t)); });
        handlers_.onCommand(protocol::WEB_PUBLICMSG,
                            [this](HandlerContext& ctx) { record(ctx, ""); });
        handlers_.onText(protocol::ALARM_MESSAGE, [this](HandlerContext& ctx, std::string_view t) {
            record(ctx, std::string(t));
        });
        handlers_.onClose([this](server::MessengerServer&, net::CSThread& thread,
                                 const std::shared_ptr<net::Connection>& c) {
            std::lock_guard lock(mutex_);
            // The user is read when the close procedure runs; the recorded thread is the work
            // thread that ran it.
            calls_.push_back(Call{kCloseCall, "", true, 0, thread.index(), 0, c->userId()});
            changed_.notify_all();
        });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;   // guarded by mutex_
    bool memoGateOpen_ = true;  // guarded by mutex_
};

}  // namespace orvane::test
