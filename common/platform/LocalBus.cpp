/*
 * Implements the bus over Unix stream sockets. open binds a socket file named after the title, and
 * one thread accepts one connection at a time, reads a single command line and calls the handler
 * or the query handler. Clients open a fresh connection per message: post writes a "P" line, send
 * waits for "OK", and query reads until the endpoint closes. An eventfd lets the destructor wake
 * the accept loop. Each connection's uid is checked before anything is read from it.
 */
#include "LocalBus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "WaitReadable.h"
#include "common/FdIo.h"
#include "common/Paths.h"

namespace orvane {
namespace {

// On the endpoint side, a command line must arrive within 2000 ms and be at most 255 bytes. A
// write that stalls while answering a query gives up after 10 seconds.
constexpr int kLineTimeoutMs = 2000;
constexpr std::size_t kMaxLine = 256;
constexpr int kAnswerTimeoutSeconds = 10;

// Refuses names that could leave the runtime folder or be cut by a NUL. For example, "../x", "."
// and "" all fail.
bool plainTitle(const std::string& title) {
    return !title.empty() && title.find('/') == std::string::npos && title != "." &&
           title != ".." && title.find('\0') == std::string::npos;
}

bool socketAddress(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // sun_path also needs room for the terminating NUL, so a path as long as the field is refused
    // rather than cut.
    if (path.size() >= sizeof addr.sun_path) {
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string pathFor(const std::string& title) {
    return (runtimeFolder() / title).string();
}

// A connected client socket to the endpoint, or -1.
int connectTo(const std::string& title) {
    sockaddr_un addr{};
    if (!plainTitle(title) || !socketAddress(pathFor(title), addr)) {
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // A failed connect covers both a missing socket file and a file whose owner has died.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads one "\n"-terminated line within the timeout; false on timeout, error or overlong line.
bool readLine(int fd, std::string& line, int timeoutMs) {
    // Reads one byte per recv so that nothing after the newline is consumed. One deadline bounds
    // the whole line. At most 255 bytes fit; the 256th byte without a newline returns false.
    line.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.size() < kMaxLine) {
        if (!waitReadable(fd, deadline)) {
            return false;
        }
        char c = 0;
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n <= 0) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line += c;
    }
    return false;
}

// Everything the peer writes until it closes; nothing on timeout or error.
std::optional<std::string> readToEnd(int fd, std::chrono::milliseconds timeout) {
    // An EINTR from poll or recv retries with the time still left. End of stream (n == 0) returns
    // what has been read, which may be empty.
    std::string all;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return std::nullopt;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return all;
        }
        all.append(buffer, static_cast<std::size_t>(n));
    }
}

// SO_PEERCRED gives the uid of the connecting process, which is compared with this process's uid.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == ::getuid();
}

}  // namespace

std::unique_ptr<LocalBusEndpoint> LocalBusEndpoint::open(const std::string& title, Handler handler,
                                                         QueryHandler query) {
    if (!plainTitle(title)) {
        return nullptr;
    }
    std::string path = pathFor(title);
    sockaddr_un addr{};
    if (!socketAddress(path, addr)) {
        return nullptr;
    }
    // A successful connect means a live endpoint is listening on the title, so it is not taken
    // over.
    if (int probe = connectTo(title); probe >= 0) {
        ::close(probe);  // a live owner holds this title
        return nullptr;
    }
    ::unlink(path.c_str());  // left by a program that died
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    // chmod 0600 right after bind leaves the socket usable only by its owner. listen allows a
    // backlog of 16.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return nullptr;
    }
    int wake = ::eventfd(0, EFD_CLOEXEC);
    // The socket file is already bound at this point, so it is removed here too.
    if (wake < 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<LocalBusEndpoint>(new LocalBusEndpoint(
        title, std::move(path), fd, wake, std::move(handler), std::move(query)));
}

LocalBusEndpoint::LocalBusEndpoint(std::string title, std::string path, int listenFd, int wakeFd,
                                   Handler handler, QueryHandler query)
    : title_(std::move(title)),
      path_(std::move(path)),
      listenFd_(listenFd),
      wakeFd_(wakeFd),
      handler_(std::move(handler)),
      query_(std::move(query)),
      thread_([this] { run(); }) {}

// Writing to the eventfd makes run() leave its loop. The join must finish before the descriptors
// the thread waits on are closed.
LocalBusEndpoint::~LocalBusEndpoint() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::unlink(path_.c_str());
    ::close(listenFd_);
    ::close(wakeFd_);
}

void LocalBusEndpoint::run() {
    // Any result other than Woken::Ready ends the loop.
    while (waitReadable(listenFd_, wakeFd_) == Woken::Ready) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // Clients are served one at a time, so a slow client delays later ones, at most by the
            // line timeout and the answer timeout.
            serve(fd);
            ::close(fd);
        }
    }
}

void LocalBusEndpoint::serve(int fd) {
    // Connections from other users are closed without reading anything.
    if (!sameUser(fd)) {
        return;
    }
    std::string line;
    // Accepts "X rest" where X is P, S or Q, with at least one byte after the space. For example,
    // "S ASP_SERVER_EXIT" gives the message "ASP_SERVER_EXIT", while "P " (2 bytes) is dropped.
    if (!readLine(fd, line, kLineTimeoutMs) || line.size() < 3 || line[1] != ' ' ||
        (line[0] != 'P' && line[0] != 'S' && line[0] != 'Q')) {
        return;
    }
    if (line[0] == 'Q') {
        if (query_) {
            // A peer that stops reading a long answer must not hold the window for good.
            timeval bound{kAnswerTimeoutSeconds, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
            // The answer is complete only when run() closes the connection after serve returns;
            // that close is what ends the client's readToEnd.
            writeAll(fd, query_(line.substr(2)));
        }
        return;
    }
    // Post and send both run the handler. Only send gets "OK", and it is written after the handler
    // has returned.
    handler_(line.substr(2));
    if (line[0] == 'S') {
        writeAll(fd, "OK\n");
    }
}

namespace LocalBus {

bool exists(const std::string& title) {
    int fd = connectTo(title);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool post(const std::string& title, const std::string& message) {
    // The message travels as one newline-framed line, so an empty message or one that contains a
    // newline is refused.
    if (message.empty() || message.find('\n') != std::string::npos) {
        return false;
    }
    int fd = connectTo(title);
    if (fd < 0) {
        return false;
    }
    // True means only that the line was written; nothing is read back.
    bool ok = writeAll(fd, "P " + message + "\n");
    ::close(fd);
    return ok;
}

bool send(const std::string& title, const std::string& message, std::chrono::milliseconds timeout) {
    if (message.empty() || message.find('\n') != std::string::npos) {
        return false;
    }
    int fd = connectTo(title);
    if (fd < 0) {
        return false;
    }
    std::string reply;
    // True only when "OK" arrives within the timeout. A reply that ends without a newline within
    // the timeout counts as failure.
    bool ok = writeAll(fd, "S " + message + "\n") &&
              readLine(fd, reply, static_cast<int>(timeout.count())) && reply == "OK";
    ::close(fd);
    return ok;
}

std::optional<std::string> query(const std::string& title, const std::string& request,
                                 std::chrono::milliseconds timeout) {
    // The cap is kMaxLine - 6 = 250, so the command line "Q " plus the request stays within the
    // endpoint's 255-byte limit.
    if (request.empty() || request.size() > kMaxLine - 6 ||
        request.find('\n') != std::string::npos) {
        return std::nullopt;
    }
    int fd = connectTo(title);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> answer;
    if (writeAll(fd, "Q " + request + "\n")) {
        answer = readToEnd(fd, timeout);
    }
    ::close(fd);
    // An empty answer, whether from no query handler or an empty result, is reported as no answer.
    if (answer && answer->empty()) {
        answer.reset();
    }
    return answer;
}

std::vector<std::string> titles() {
    std::vector<std::string> found;
    std::error_code ec;
    // Lists the socket files in the runtime folder and keeps those that accept a connection, so
    // stale files are skipped. A directory error yields an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(runtimeFolder(), ec)) {
        if (entry.is_socket(ec) && exists(entry.path().filename().string())) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

}  // namespace LocalBus
}  // namespace orvane
