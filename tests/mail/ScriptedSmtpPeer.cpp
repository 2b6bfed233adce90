/*
 * Implements the scripted SMTP peer on plain POSIX sockets. PeerLink wraps one accepted
 * connection: it buffers incoming bytes, cuts them into CR LF lines and records each line in
 * received_, which becomes the transcript. ScriptedSmtpPeer binds a loopback listener to a
 * kernel-chosen port in its constructor. serve starts a thread that accepts one client, runs the
 * script, drains what is left and stores the transcript, and finish returns it after joining. Each
 * blocking read first polls with the kWaitMs bound.
 */
#include "ScriptedSmtpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace ketmail::test {
namespace {

constexpr int kWaitMs = 10000;

bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A timeout (zero ready descriptors) and a poll error both count as not readable.
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace

void PeerLink::send(std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL keeps a closed client from raising SIGPIPE; a failed send simply ends the
        // loop.
        ssize_t n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string PeerLink::line() {
    for (;;) {
        // A line already in the buffer is returned without touching the socket; any bytes after it
        // stay for the next call.
        std::size_t end = buffer_.find("\r\n");
        if (end != std::string::npos) {
            std::string text = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            received_.push_back(text);
            return text;
        }
        char chunk[4096];
        // Silence for kWaitMs, or a closed connection below, returns "" without recording anything
        // in received_.
        if (!readable(fd_, kWaitMs)) {
            return {};
        }
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return {};
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string PeerLink::message() {
    std::string text;
    for (;;) {
        std::size_t before = received_.size();
        std::string next = line();
        // A blank line inside the message also returns "", so growth of received_ is what tells a
        // real line from a timeout or close.
        if (received_.size() == before || next == ".") {
            return text;
        }
        text += next + "\r\n";
    }
}

void PeerLink::drain() {
    while (true) {
        std::size_t before = received_.size();
        line();
        // Ends when nothing arrives within the wait or the client has closed.
        if (received_.size() == before) {
            return;
        }
    }
}

ScriptedSmtpPeer::ScriptedSmtpPeer() {
    // The zeroed address leaves port 0, so bind takes a free port and getsockname reads it back;
    // if any step fails, port_ stays 0.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(listener_, 4) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
}

ScriptedSmtpPeer::~ScriptedSmtpPeer() {
    // Joining first means the serve thread never touches listener_ or transcript_ after they are
    // gone.
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listener_);
}

bool ScriptedSmtpPeer::connectionPending() const {
    return readable(listener_, 0);
}

void ScriptedSmtpPeer::serve(Script script) {
    // Joins any earlier serve thread before starting a new one, so only one runs at a time; that
    // earlier transcript is dropped.
    finish();
    thread_ = std::thread([this, script = std::move(script)] {
        // If no client connects within the wait, the thread ends and the transcript stays empty.
        if (!readable(listener_, kWaitMs)) {
            return;
        }
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        PeerLink link(fd);
        script(link);
        // Draining after the script also records the client's closing lines, such as a QUIT the
        // script never read.
        link.drain();
        ::close(fd);
        // Written by this thread and read by finish only after the join.
        transcript_ = link.received();
    });
}

std::vector<std::string> ScriptedSmtpPeer::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
    // Leaves transcript_ empty, so a later finish without a new serve returns nothing.
    return std::exchange(transcript_, {});
}

void ScriptedSmtpPeer::acceptMessage(PeerLink& link, std::string* message) {
    for (;;) {
        std::string command = link.line();
        // An empty line, a close or silence all end the dialogue here.
        if (command.empty()) {
            return;
        }
        if (command.starts_with("DATA")) {
            link.send("354 go ahead\r\n");
            std::string text = link.message();
            // With a null pointer the message is still read off the wire but discarded.
            if (message) {
                *message = text;
            }
            link.send("250 queued\r\n");
        } else if (command.starts_with("QUIT")) {
            link.send("221 bye\r\n");
            return;
        } else {
            link.send("250 ok\r\n");
        }
    }
}

}  // namespace ketmail::test
