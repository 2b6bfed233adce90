#pragma once
// The command interpreter of orvane-client: runs commands (from the command line or standard
// input, one per line), logs in and keeps the login sequence going, and prints every packet
// that arrives, decoded, until the commands are done and the linger time has passed (or, when
// staying, until the server closes the connection or the stop flag is set).
//
// Commands wait for a login under way to end (at most 30 s). Single-threaded: run() polls the
// connection and standard input together. Borrows the client and the output stream.

#include <atomic>
#include <chrono>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "ClientSession.h"
#include "MessengerClient.h"

namespace orvane::tools {

class ClientConsole {
  public:
    using Millis = std::chrono::milliseconds;
    using Words = std::vector<std::string>;

    ClientConsole(MessengerClient& client, std::ostream& out)
        : client_(client), session_(client), out_(out) {}

    // True for a word that starts a command.
    static bool isCommand(const std::string& word);
    static const char* help();

    void add(Words command) { queue_.push_back(std::move(command)); }

    // Runs the queued commands, then those read from standard input when readInput is set,
    // then prints what arrives for linger (forever when stay is set). False when a command
    // was malformed or could not be sent, or a login was refused.
    bool run(bool readInput, Millis linger, bool stay, const std::atomic<bool>& stop);

  private:
    using Clock = std::chrono::steady_clock;

    bool execute(const Words& w);
    bool executeLogin(const Words& w);
    bool executeMemo(const Words& w);
    bool executeNotice(const Words& w);
    bool executeRaw(const Words& w);
    void receiveAll();
    void readInput(bool& open);
    void print(const std::string& line) { out_ << line << std::endl; }

    MessengerClient& client_;
    ClientSession session_;
    std::ostream& out_;
    std::deque<Words> queue_;
    std::string inputBuffer_;
    Clock::time_point pauseUntil_{};
    Clock::time_point loginDeadline_{};
    bool loginRefused_ = false;
};

}  // namespace orvane::tools
