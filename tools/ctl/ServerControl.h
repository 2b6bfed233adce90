#pragma once
// The verbs of orvane-ctl against one messenger server, through its window on the local bus:
//
//   status                     the server's state (exit 3 when it does not run)
//   online                     who is logged in
//   message TEXT | --file F    the operator message: Brel_AllMsg.txt in the server's data
//                              folder (wire code page), then ASP_SERVER_ALLMSG
//   reload-chart               reload the organisation chart (a failed reload ends the server)
//   reload-settings            re-read the administrator mail account and server information
//   port N                     listen on port N (closes every connection)
//   mail-account --email E [--mail-server S] [--account A] [--password-stdin]
//                              the administrator mail account; values not given stay
//   log [-n N] [--follow]      the last N lines of the server's daily log (20)
//   member add|remove USER ... a member through the hosting manager (MemberChange.h)
//
// Each verb returns an Outcome: its exit code and what to print, as text and as JSON. Only
// `log --follow` writes as it goes (through the line callback). One thread.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CtlOptions.h"

namespace orvane::tools {

// Exit codes scripts rely on.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the server refused or the change did not happen
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotRunning = 3;

struct Outcome {
    int exitCode = kExitOk;
    std::string text;  // for people; to standard error when the verb failed
    std::string json;  // one JSON object
};

class ServerControl {
  public:
    using LineOut = std::function<void(const std::string& line)>;
    using Stopped = std::function<bool()>;

    explicit ServerControl(CtlOptions options) : options_(std::move(options)) {}

    // lineOut and stopped serve `log --follow` only.
    Outcome run(std::istream& in, const LineOut& lineOut, const Stopped& stopped);

  private:
    // A server's answer: "OK" with name=value fields and plain lines, or "ERROR <text>".
    struct Answer {
        bool ok = false;
        std::string error;
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<std::string> lines;
        std::string field(const std::string& name) const;
    };
    // Nothing when the server does not run (or did not answer in time).
    std::optional<Answer> ask(const std::string& request) const;

    Outcome status();
    Outcome online();
    Outcome message();
    Outcome simple(const std::string& request, const std::string& done);
    Outcome port();
    Outcome mailAccount(std::istream& in);
    Outcome log(const LineOut& lineOut, const Stopped& stopped);

    Outcome usage(const std::string& error) const;
    Outcome notRunning() const;
    Outcome failed(const std::string& error) const;
    Outcome done(const std::string& text) const;

    const CtlOptions options_;
};

}  // namespace orvane::tools
