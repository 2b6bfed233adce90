#pragma once
// One TCP connection to an SMTP server: a blocking socket with poll-based waits, upgraded in
// place to TLS (OpenSSL) after STARTTLS. Owns the socket and the TLS state; closes both when
// destroyed. Used by one session on one thread.

#include <netinet/in.h>

#include <chrono>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace ketmail {

class SmtpConnection {
  public:
    enum class Wait { Ready, Timeout, Error };

    SmtpConnection() = default;
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;

    // Connects within the timeout. On failure error says why.
    bool open(const sockaddr_in& address, std::chrono::milliseconds timeout, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    bool isTls() const { return ssl_ != nullptr; }

    // Ready when bytes (or the end of the stream) can be read without blocking.
    Wait waitReadable(std::chrono::milliseconds timeout);
    Wait waitWritable(std::chrono::milliseconds timeout);
    // Bytes read without blocking; 0 when the peer closed; -1 on an error; kNothingYet when
    // no data is there (or only TLS records that carry none, such as session tickets).
    static constexpr long kNothingYet = -2;
    long receive(char* buffer, std::size_t size);
    // Writes all of data; false on an error.
    bool send(std::string_view data);

    // TLS handshake over the open connection. With verify, the server's certificate must be
    // trusted by the system's store and match host (a name or a dotted address).
    bool startTls(const std::string& host, bool verify, std::string& error);

    // TLS close_notify when upgraded, then shutdown in both directions and close.
    void close();

  private:
    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
};

}  // namespace ketmail
