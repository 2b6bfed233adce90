/*
 * Every helper stands alone and keeps no state between calls. freePort lets the kernel choose a
 * port. spawn starts a program with posix_spawn and this process's environment, and does not wait
 * for it. waitFor polls a predicate until a deadline. loginMs drives a LoginFlow over a
 * MessengerClient, sending back each reply the flow produces, until the flow finishes.
 */
#pragma once
// What the hosting benchmarks share: free loopback ports, starting this build's programs, bounded
// waits and one timed login to the end of its initial download. Any thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/protocol/CommandTable.h"
#include "tools/LoginFlow.h"
#include "tools/MessengerClient.h"

extern char** environ;

namespace orvane::bench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// Binding to port 0 makes the kernel pick a free loopback port, which getsockname reads back. The
// socket is closed before returning, so the port was free at that moment but is not held for the
// caller.
inline std::uint16_t freePort() {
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

// argv[0] is the program path itself, followed by args. The char pointers point into `all`, which
// lives until posix_spawn has returned. The result is the child's pid, or -1 when posix_spawn
// reports an error.
inline pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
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

// pred is tried at least once. The result is true as soon as pred holds, and false once the
// deadline has passed with pred still false. Checks are 20 ms apart, so a deadline can be overshot
// by up to one sleep plus one pred call.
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
inline double loginMs(std::uint16_t port, const std::string& user, const std::string& password) {
    // The clock starts before connecting, so the connect, the request and every reply round are
    // all counted. The result is -1 if the connect takes over 10 s, if the request cannot be sent,
    // if any packet takes over 30 s, or if the flow finishes without a login.
    auto start = Clock::now();
    tools::MessengerClient client;
    if (!client.connect("127.0.0.1", port, Millis(10000))) {
        return -1;
    }
    tools::LoginFlow flow({user, password, "", "e", "127.0.0.1", "", false, false}, false);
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

}  // namespace orvane::bench
