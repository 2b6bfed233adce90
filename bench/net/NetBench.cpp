// Benchmarks of the messenger network side.
//
//   net_bench throughput [--clients 100] [--seconds 3] [--user-count 50]
//     An in-process server (real engine, dispatcher and daily log) with a no-op handler;
//     the clients, on one thread of this process, send 100-byte ST_TEXT packets as fast as
//     flow allows. Reports packets/s and server CPU microseconds per packet (process CPU
//     minus the client thread's).
//
//   net_bench idle [--connections 10000]
//     Starts the OrvaneServer program, opens that many idle connections, and reports the
//     server's resident memory per connection (kernel socket buffers are not resident memory).
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/DailyLog.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"

// The process environment, copied for the server child in idle().
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace orvane;

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Returns user plus system CPU seconds. RUSAGE_SELF covers the whole process; RUSAGE_THREAD covers
// only the calling thread.
double cpuOf(int who) {
    rusage u{};
    getrusage(who, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Blocking connect to 127.0.0.1. It returns -1 on failure and closes any socket it made.
int connectLoopback(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    return fd;
}

// Raises the soft descriptor limit to the hard one, so thousands of connections can be opened.
void raiseDescriptorLimit() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
}

std::string tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// The first match of a name wins. The value goes through atoi, so text that is not a number reads
// as 0, and a name given last falls back.
struct Flags {
    std::vector<std::string> args;
    int get(const std::string& name, int fallback) const {
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == name) {
                return std::atoi(args[i + 1].c_str());
            }
        }
        return fallback;
    }
};

// One client connection's share of the packet stream: a repeating chunk of whole packets.
struct Sender {
    int fd = -1;
    // Because the chunk holds whole packets, at and bytes always agree modulo the packet size.
    std::size_t at = 0;  // position inside the chunk
    std::uint64_t bytes = 0;
};

int throughput(const Flags& flags) {
    const int clients = flags.get("--clients", 100);
    const int secs = flags.get("--seconds", 3);
    std::string home = tempFolder();

    // The day's file name is fixed as bench.txt under Log_OrvaneServer, and its size is reported
    // at the end.
    DailyLog log(std::filesystem::path(home) / "Log_OrvaneServer",
                 [](int, int, int) { return std::string("bench.txt"); });
    if (!log.open()) {
        std::cerr << "cannot open the log\n";
        return 1;
    }
    // Relaxed ordering is enough here because only the count is read.
    std::atomic<std::uint64_t> handled{0};
    server::HandlerTable handlers;
    handlers.onText(protocol::GET_AUTHORIZATION,
                    [&handled](server::HandlerContext&, std::string_view) {
                        handled.fetch_add(1, std::memory_order_relaxed);
                    });
    server::ServerConfig config;
    // Also decides the number of work threads, which is printed through workThreadsFor.
    config.userCount = flags.get("--user-count", 50);
    config.serverName = "bench";
    server::MessengerServer srv(config, handlers, [&log](std::string_view l) { log.write(l); });
    // Started with port 0, and srv.port() below gives the port actually in use.
    if (srv.start(0) != server::MessengerServer::StartResult::Started) {
        std::cerr << "server did not start\n";
        return 1;
    }

    protocol::TextMessage m =
        protocol::textMessage(protocol::GET_AUTHORIZATION, std::string(100, 'x'), "");
    const std::string packet = protocol::pack(m.header, &m.body, "");
    std::string chunk;
    // Packs whole packets up to 32 KiB. A 120-byte packet, for example, gives 273 copies, or 32760
    // bytes.
    while (chunk.size() + packet.size() <= 32 * 1024) {
        chunk += packet;
    }

    std::vector<Sender> senders(static_cast<std::size_t>(clients));
    for (Sender& s : senders) {
        s.fd = connectLoopback(srv.port());
        if (s.fd < 0) {
            std::cerr << "connect failed\n";
            return 1;
        }
        // The 4-byte greeting is read while the socket is still blocking, so every connection is
        // ready before the clock starts.
        char greeting[4];
        ::recv(s.fd, greeting, sizeof greeting, MSG_WAITALL);
        // A small send buffer keeps what is "sent" close to what the server has read.
        int sndbuf = 64 * 1024;
        ::setsockopt(s.fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
        ::fcntl(s.fd, F_SETFL, O_NONBLOCK);
    }

    // Written by the pump thread and read only after join().
    double clientCpu = 0;
    double cpuStart = cpuOf(RUSAGE_SELF);
    auto t0 = Clock::now();
    // All clients share this one thread, so its CPU can be subtracted from the process total.
    std::thread pump([&] {
        double mine = cpuOf(RUSAGE_THREAD);
        // The entries are rebuilt on every pass, so revents from the previous poll do not carry
        // over.
        std::vector<pollfd> fds(senders.size());
        auto until = Clock::now() + std::chrono::seconds(secs);
        while (Clock::now() < until) {
            for (std::size_t i = 0; i < senders.size(); ++i) {
                fds[i] = pollfd{senders[i].fd, POLLOUT, 0};
            }
            ::poll(fds.data(), fds.size(), 100);
            for (std::size_t i = 0; i < senders.size(); ++i) {
                if ((fds[i].revents & POLLOUT) == 0) {
                    continue;
                }
                Sender& s = senders[i];
                // Sends from at to the end of the chunk. A partial send advances at, and the
                // modulo wraps it to 0 when the chunk end is reached.
                ssize_t n = ::send(s.fd, chunk.data() + s.at, chunk.size() - s.at, MSG_NOSIGNAL);
                if (n > 0) {
                    s.bytes += static_cast<std::uint64_t>(n);
                    s.at = (s.at + static_cast<std::size_t>(n)) % chunk.size();
                }
            }
        }
        // End every stream on a packet boundary.
        for (Sender& s : senders) {
            // Bytes still missing from the packet in flight. With a 120-byte packet and 1000 bytes
            // sent, 1000 % 120 = 40, so rest is 80. The trailing % makes rest 0 when already
            // aligned.
            std::size_t rest = (packet.size() - s.bytes % packet.size()) % packet.size();
            // Switched back to blocking, so the final short send waits for buffer space instead of
            // failing.
            int flagsNow = ::fcntl(s.fd, F_GETFL);
            ::fcntl(s.fd, F_SETFL, flagsNow & ~O_NONBLOCK);
            if (rest > 0 && ::send(s.fd, chunk.data() + s.at, rest, MSG_NOSIGNAL) > 0) {
                s.bytes += rest;
            }
        }
        clientCpu = cpuOf(RUSAGE_THREAD) - mine;
    });
    pump.join();
    std::uint64_t sent = 0;
    for (const Sender& s : senders) {
        // Only whole packets count, which matches what the handler can have seen.
        sent += s.bytes / packet.size();
    }
    // Waits up to 120 s for the server to drain the sockets. The wall time below includes this
    // wait.
    auto deadline = Clock::now() + std::chrono::seconds(120);
    while (handled.load() < sent && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto t1 = Clock::now();
    // Process CPU minus the pump thread, which leaves the server threads, the log writer and this
    // mostly sleeping main thread.
    double serverCpu = cpuOf(RUSAGE_SELF) - cpuStart - clientCpu;
    double wall = std::chrono::duration<double>(t1 - t0).count();
    std::uint64_t done = handled.load();
    std::printf("clients %d, packet %zu bytes, user count %d (%d work threads)\n", clients,
                packet.size(), config.userCount,
                server::MessengerServer::workThreadsFor(config.userCount));
    std::printf("packets sent %llu, handled %llu in %.2f s\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(done), wall);
    std::printf("throughput: %.0f packets/s\n", static_cast<double>(done) / wall);
    std::printf("server CPU: %.2f s = %.2f us/packet (client thread %.2f s)\n", serverCpu,
                serverCpu * 1e6 / static_cast<double>(done ? done : 1), clientCpu);
    for (Sender& s : senders) {
        ::close(s.fd);
    }
    srv.stop();
    log.flush();
    std::printf("log: %.1f MB written\n",
                static_cast<double>(std::filesystem::file_size(log.currentPath())) / 1e6);
    std::filesystem::remove_all(home);
    // Succeeds only when every whole packet sent was handled within the wait.
    return done == sent ? 0 : 1;
}

// Reads the VmRSS value, in KiB, from /proc. atol skips the spaces after the label, and -1 means
// the line was not found.
long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

int idle(const Flags& flags) {
    const int connections = flags.get("--connections", 10000);
    raiseDescriptorLimit();
    std::string home = tempFolder();
    std::uint16_t port = 0;
    {
        // Binding to port 0 lets the kernel choose a free port. The probe socket is closed before
        // the server binds it.
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(probe);
    }
    std::string exe = std::string(ORVANE_BIN_DIR) + "/OrvaneServer";
    std::string portText = std::to_string(port);
    std::string userCount = "1000";
    std::vector<char*> argv{
        exe.data(),      const_cast<char*>("--headless"),   const_cast<char*>("--port"),
        portText.data(), const_cast<char*>("--user-count"), userCount.data(),
        nullptr};
    std::string homeVar = "ORVANE_HOME=" + home;
    std::string configVar = "XDG_CONFIG_HOME=" + home;
    // The child gets this process's environment with ORVANE_HOME and XDG_CONFIG_HOME for the
    // temporary folder appended.
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.push_back(*e);
    }
    env.push_back(homeVar.data());
    env.push_back(configVar.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the server's standard output to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
        std::cerr << "cannot start " << exe << "\n";
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);

    // SIGTERM, then a wait for the child to exit, then removal of the folder.
    auto stopServer = [&] {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(home);
    };
    int first = -1;
    // Up to 200 tries 25 ms apart, about 5 s, for the server to listen.
    for (int i = 0; i < 200 && first < 0; ++i) {
        first = connectLoopback(port);
        if (first < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    if (first < 0) {
        std::cerr << "server did not listen\n";
        stopServer();
        return 1;
    }
    char greeting[4];
    ::recv(first, greeting, 4, MSG_WAITALL);
    // The baseline is taken after one connection is served and the server has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long before = residentKiB(pid);

    std::vector<int> fds;
    fds.reserve(static_cast<std::size_t>(connections));
    // Stops at the first failed connect, and only the connections that opened are counted.
    for (int i = 0; i < connections; ++i) {
        int fd = connectLoopback(port);
        if (fd < 0) {
            std::cerr << "connect " << i << " failed: " << std::strerror(errno) << "\n";
            break;
        }
        fds.push_back(fd);
    }
    // Every greeting received: every connection is accepted and bound.
    for (int fd : fds) {
        // A 10 s receive timeout, so one missing greeting cannot stall the run forever.
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::recv(fd, greeting, 4, MSG_WAITALL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long after = residentKiB(pid);
    std::printf("idle connections %zu: server resident %ld KiB -> %ld KiB\n", fds.size(), before,
                after);
    // The growth is divided by the connections opened. For example, 10000 connections and 40000
    // KiB more give 4.00 KiB.
    std::printf("per connection: %.2f KiB\n",
                static_cast<double>(after - before) / static_cast<double>(fds.size()));
    for (int fd : fds) {
        ::close(fd);
    }
    ::close(first);
    stopServer();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The mode word stays at args[0]. Flags::get scans every pair, so options may follow the mode
    // in any order.
    Flags flags{std::vector<std::string>(argv + 1, argv + argc)};
    std::string mode = flags.args.empty() ? "" : flags.args[0];
    if (mode == "throughput") {
        return throughput(flags);
    }
    if (mode == "idle") {
        return idle(flags);
    }
    std::cerr << "usage: net_bench throughput|idle [options]\n";
    return 2;
}
