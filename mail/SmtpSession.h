#pragma once
// The client side of one SMTP dialogue: connect and greet (EHLO, else HELO), upgrade with
// STARTTLS when the server offers it, AUTH LOGIN in extended mode, deliver one message and
// QUIT. With the SIZE extension the message's size is declared in MAIL FROM, and a message
// larger than the server's limit fails before MAIL FROM with the limit in the reason. Blocking,
// with a reply timeout on every wait. Owns its connection; used by one thread.
//
// Results: Connect is true on success; DeliverMessage and Exchange return 0 / the server's
// reply code, or -1 when the exchange itself failed (timeout, lost connection, bad reply).
// After any -1 the session is no longer greeted, so no QUIT goes to a broken connection.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "EhloCapabilities.h"
#include "SmtpConnection.h"
#include "SmtpReplyReader.h"

namespace ketmail {

struct SmtpHooks {
    // A refused AUTH LOGIN or recipient; returning 1 after an AUTH refusal restarts AUTH.
    std::function<int(int code, const std::string& reply)> refusal = [](int, const std::string&) {
        return 0;
    };
    // Any unexpected reply or failed step; code -1 for a local failure, the reply says why.
    std::function<void(int code, const std::string& reply)> error = [](int, const std::string&) {};
    // After every reply. The command lines that carry credentials are shown as "****".
    std::function<void(std::string_view command, int code, const std::string& reply)> reply =
        [](std::string_view, int, const std::string&) {};
    // After each piece of a command longer than 1024 bytes; returning 0 aborts the command.
    std::function<int(std::string_view command, std::size_t sent, std::size_t total)> progress =
        [](std::string_view, std::size_t, std::size_t) { return 1; };
};

struct SmtpSettings {
    bool extended = true;
    std::chrono::milliseconds replyTimeout{30000};
    std::uint16_t port = 25;
    // Without STARTTLS and a trusted certificate the session does not connect.
    bool requireTls = false;

    // The "smtp"/"tcp" entry of the services database, 25 when it is missing.
    static std::uint16_t servicePort();
};

struct Envelope {
    std::string sender;
    std::string recipient;
    bool hasContent = false;
    std::function<std::string()> compose;  // called once, before MAIL FROM
};

class SmtpSession {
  public:
    static constexpr std::size_t kPieceSize = 1024;

    explicit SmtpSession(SmtpSettings settings, SmtpHooks hooks = {});
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    void setCredentials(std::string user, std::string password);

    // server: a dotted IPv4 address or a host name, optionally followed by ":port".
    bool Connect(std::string_view server);
    int DeliverMessage(const Envelope& envelope);
    void Close();
    // Sends the command (when there is one) and reads one reply.
    int Exchange(std::optional<std::string_view> command);

    const std::string& lastReply() const { return lastReply_; }
    bool greeted() const { return greeted_; }

  private:
    int exchange(std::optional<std::string_view> command, bool secret);
    bool sendCommand(std::string_view command);
    void discardStaleInput();
    int readReply();
    bool greet(int& code);
    bool upgrade(const std::string& host);
    int authLogin();
    void report(int code, const std::string& text);
    bool fail(int code, const std::string& text);

    SmtpSettings settings_;
    SmtpHooks hooks_;
    SmtpConnection connection_;
    SmtpReplyReader reader_;
    std::string user_;
    std::string password_;
    std::string lastReply_;
    EhloCapabilities capabilities_;  // of the last EHLO (after STARTTLS: of the one over TLS)
    bool greeted_ = false;
};

}  // namespace ketmail
