#pragma once
// A small SMTP server of the tests' own that plays a script, for the dialogue cases a real
// server will not produce (a refused EHLO, a lower-case challenge, a peer that goes silent).
// Listens on 127.0.0.1, a free port; serve() accepts the next connection on a thread of its
// own and runs the script on it; finish() waits for that thread and returns every line the
// client sent (commands and message lines alike). Every wait is bounded.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ketmail::test {

class PeerLink {
  public:
    explicit PeerLink(int fd) : fd_(fd) {}
    void send(std::string_view text);
    // The next line from the client without CR LF; "" when the client closed or went quiet.
    std::string line();
    // The message lines after DATA up to the terminating ".", without it (still dot-stuffed).
    std::string message();
    // Reads until the client closes (bounded).
    void drain();
    const std::vector<std::string>& received() const { return received_; }

  private:
    int fd_;
    std::string buffer_;
    std::vector<std::string> received_;
};

class ScriptedSmtpPeer {
  public:
    using Script = std::function<void(PeerLink&)>;

    ScriptedSmtpPeer();
    ~ScriptedSmtpPeer();
    ScriptedSmtpPeer(const ScriptedSmtpPeer&) = delete;
    ScriptedSmtpPeer& operator=(const ScriptedSmtpPeer&) = delete;

    unsigned short port() const { return port_; }
    void serve(Script script);
    std::vector<std::string> finish();
    // True when a client is waiting to be accepted right now.
    bool connectionPending() const;

    // The usual rest of a dialogue: MAIL, RCPT, DATA, the message, QUIT, all accepted.
    static void acceptMessage(PeerLink& link, std::string* message = nullptr);

  private:
    int listener_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
    std::vector<std::string> transcript_;
};

}  // namespace ketmail::test
