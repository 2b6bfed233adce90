/*
 * Wraps one TCP socket to the SMTP server, which can be upgraded in place to TLS with OpenSSL.
 * open connects with a bounded wait. waitReadable and receive then let the caller poll and read
 * without blocking, and send writes everything it is given. startTls layers an SSL session over
 * the same descriptor. close releases the SSL session, its context and the socket, in that order,
 * and the destructor calls it.
 */
#include "SmtpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace ketmail {
namespace {

// OpenSSL writes with write(2), which raises SIGPIPE on a connection the peer has closed.
// The library must not kill its host program, so the signal is blocked on this thread for
// the write and any instance it raised is consumed before unblocking.
class SigpipeGuard {
  public:
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the guard belongs to the host program; remembering it
        // lets the destructor leave it alone.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeGuard() {
        if (!wasPending_) {
            timespec zero{0, 0};
            // A zero timeout makes sigtimedwait return at once, so this only drains SIGPIPE
            // instances already pending while the signal is still blocked.
            while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
            }
        }
        // Restores the mask the thread had, rather than unblocking SIGPIPE outright.
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

SmtpConnection::Wait pollFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd p{fd, events, 0};
    // A negative timeout is clamped to 0, which makes poll return at once.
    int ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 0));
    for (;;) {
        // After EINTR the poll restarts with the full timeout.
        int r = ::poll(&p, 1, ms);
        if (r > 0) {
            // POLLHUP counts as ready so that the following read sees the end of the stream;
            // POLLERR or POLLNVAL alone give Error.
            bool usable = (p.revents & (events | POLLHUP)) != 0;
            return usable ? SmtpConnection::Wait::Ready : SmtpConnection::Wait::Error;
        }
        if (r == 0) {
            return SmtpConnection::Wait::Timeout;
        }
        if (errno != EINTR) {
            return SmtpConnection::Wait::Error;
        }
    }
}

std::string tlsError(const char* what) {
    // Reports the earliest queued OpenSSL error and clears the rest of the queue, so later
    // messages are not stale.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    std::string text = what;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    return text;
}

}  // namespace

SmtpConnection::~SmtpConnection() {
    close();
}

bool SmtpConnection::open(const sockaddr_in& address, std::chrono::milliseconds timeout,
                          std::string& error) {
    // Reopening first releases whatever the object held before.
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (r != 0 && errno != EINPROGRESS) {
        error = std::string("connect: ") + std::strerror(errno);
        close();
        return false;
    }
    // When the connect is in progress, only a timeout is decided by poll; otherwise SO_ERROR tells
    // whether the connection was made.
    if (r != 0) {
        if (pollFor(fd_, POLLOUT, timeout) == Wait::Timeout) {
            error = "connect: timed out";
            close();
            return false;
        }
        int soError = 0;
        socklen_t length = sizeof soError;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &length);
        if (soError != 0) {
            error = std::string("connect: ") + std::strerror(soError);
            close();
            return false;
        }
    }
    // Blocking from here on; every read is preceded by a bounded poll, and these bound the
    // rest (a TLS record that arrives half, a peer that stops reading).
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // Milliseconds are split into seconds and microseconds: 30000 gives {30, 0}, and 1500 gives
    // {1, 500000}.
    timeval limit{static_cast<time_t>(timeout.count() / 1000),
                  static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return true;
}

SmtpConnection::Wait SmtpConnection::waitReadable(std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return Wait::Error;
    }
    // Bytes already decrypted into OpenSSL's buffer do not show on the socket, so poll alone could
    // wait for data that has already arrived.
    if (ssl_ && SSL_pending(ssl_) > 0) {
        return Wait::Ready;
    }
    return pollFor(fd_, POLLIN, timeout);
}

SmtpConnection::Wait SmtpConnection::waitWritable(std::chrono::milliseconds timeout) {
    if (fd_ < 0) {
        return Wait::Error;
    }
    return pollFor(fd_, POLLOUT, timeout);
}

long SmtpConnection::receive(char* buffer, std::size_t size) {
    if (fd_ < 0) {
        return -1;
    }
    if (ssl_) {
        // Non-blocking for this one read: a readable socket may hold only a TLS record that
        // carries no data, and a blocking read would then wait for the next one.
        int flags = ::fcntl(fd_, F_GETFL);
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        int n = SSL_read(ssl_, buffer, static_cast<int>(size));
        int reason = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, n);
        ::fcntl(fd_, F_SETFL, flags);
        if (n > 0) {
            return n;
        }
        ERR_clear_error();
        // WANT_READ or WANT_WRITE means the record read held no application data yet, so the
        // caller is told to wait and retry.
        if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
            return kNothingYet;
        }
        // ZERO_RETURN is the peer's TLS close, reported as 0 in the same way as a plain socket's
        // end of stream.
        return reason == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    for (;;) {
        // MSG_DONTWAIT makes this one read non-blocking on the otherwise blocking socket; a result
        // of 0 means the peer closed.
        ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
        if (n >= 0) {
            return n;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return kNothingYet;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

bool SmtpConnection::send(std::string_view data) {
    if (fd_ < 0) {
        return false;
    }
    // Loops until every byte is sent, since one write may take only part of the data.
    while (!data.empty()) {
        long n = 0;
        if (ssl_) {
            SigpipeGuard guard;
            n = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
            if (n <= 0) {
                ERR_clear_error();
                return false;
            }
        } else {
            // MSG_NOSIGNAL suppresses SIGPIPE for plain writes, so only the TLS path needs the
            // guard.
            n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A result of 0, or any error other than EINTR, fails the whole send; bytes already
            // written stay written.
            if (n <= 0) {
                return false;
            }
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SmtpConnection::startTls(const std::string& host, bool verify, std::string& error) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) {
        error = tlsError("TLS context");
        return false;
    }
    // Versions below TLS 1.2 are refused whether or not the certificate is checked.
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    if (verify) {
        // The default verify paths are where OpenSSL honours SSL_CERT_FILE.
        SSL_CTX_set_default_verify_paths(context_);
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    }
    ssl_ = SSL_new(context_);
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) {
        error = tlsError("TLS session");
        return false;
    }
    in_addr dotted{};
    // SNI carries only host names, so a dotted IPv4 address is sent without it and is checked
    // against the certificate as an IP address instead.
    bool isAddress = ::inet_pton(AF_INET, host.c_str(), &dotted) == 1;
    if (!isAddress) {
        SSL_set_tlsext_host_name(ssl_, host.c_str());
    }
    if (verify) {
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
        int ok = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                           : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        if (ok != 1) {
            error = tlsError("TLS host check");
            return false;
        }
    }
    SigpipeGuard guard;
    if (SSL_connect(ssl_) != 1) {
        // A failed certificate check is reported by its verify reason, and any other failure
        // through the OpenSSL error queue.
        long result = SSL_get_verify_result(ssl_);
        error = result != X509_V_OK
                    ? std::string("TLS handshake: ") + X509_verify_cert_error_string(result)
                    : tlsError("TLS handshake");
        // ssl_ is freed and reset here, while context_ is left for close to free.
        SSL_free(ssl_);
        ssl_ = nullptr;
        return false;
    }
    return true;
}

void SmtpConnection::close() {
    if (ssl_) {
        // close_notify is sent only after a finished handshake, and the guard covers the write it
        // makes.
        if (SSL_is_init_finished(ssl_)) {
            SigpipeGuard guard;
            SSL_shutdown(ssl_);
        }
        SSL_free(ssl_);
        ssl_ = nullptr;
        // Leftover errors from the shutdown are dropped so they do not appear in a later tlsError.
        ERR_clear_error();
    }
    if (context_) {
        SSL_CTX_free(context_);
        context_ = nullptr;
    }
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // An fd_ of -1 marks the connection closed. waitReadable, waitWritable, receive and send
        // check it, and close can run again, as it does from the destructor.
        fd_ = -1;
    }
}

}  // namespace ketmail
