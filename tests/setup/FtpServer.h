/*
 * Starts a pyftpdlib FTP server as a child process on a loopback port chosen in advance, waits
 * until it accepts connections, and stops it when the object is destroyed. The constructor spawns
 * python3 with the folder, account and port on its command line and sends the child's standard
 * error to ftp.log beside the folder. It then polls with accepts() for up to 15 seconds, and
 * ready() reports whether that worked. The destructor sends SIGTERM and reaps the child, which is
 * why copying is refused.
 */
#pragma once
// A real FTP server for the launcher's tests: Debian's pyftpdlib, run as it ships (its own
// command line) on 127.0.0.1 with one account, serving a folder. Started once per suite and
// killed by its pid.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FreePort.h"

extern char** environ;

namespace orvane::test {

class FtpServer {
  public:
    FtpServer(const std::filesystem::path& folder, const std::string& user,
              const std::string& password)
        : port_(freeLoopbackPort()) {
        std::vector<std::string> args = {"/usr/bin/python3",
                                         "-m",
                                         "pyftpdlib",
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(port_),
                                         "-d",
                                         folder.string(),
                                         "-u",
                                         user,
                                         "-P",
                                         password};
        // argv points into the strings held by args, which outlive the posix_spawn call; the list
        // ends with the null pointer the exec interface requires.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = (folder.parent_path() / "ftp.log").string();
        // Descriptor 2 in the child is opened on ftp.log and truncated on each start, so the
        // server's messages land beside the served folder instead of in the test output.
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // A failed spawn leaves pid_ at -1, which skips the wait loop and the kill in the
        // destructor, and ready() stays false.
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Ready once it accepts a connection (bounded).
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Retries every 20 ms; a server that never listens leaves ready_ false after 15 seconds.
        while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < deadline) {
            ready_ = accepts();
            if (!ready_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    ~FtpServer() {
        // Only a spawned server is signalled, and waiting on it reaps the child before the object
        // goes away.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }

  private:
    bool accepts() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    std::uint16_t port_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace orvane::test
