#pragma once
// The command line of ketmail-send. Parsing only; main() does the work.

#include <optional>
#include <string>
#include <vector>

namespace ketmail {

struct SendOptions {
    enum class Action { Send, Register, Unregister };

    Action action = Action::Send;
    std::string server;
    std::string user;
    std::string fromName;
    std::string fromAddr;
    std::string toName;
    std::string toAddr;
    std::string subject;
    std::string bodyFile;
    std::vector<std::string> attachments;
    bool requireTls = false;

    // nullopt with error set when the arguments are not a valid command line.
    static std::optional<SendOptions> parse(int argc, char** argv, std::string& error);
    static const char* usage();
};

}  // namespace ketmail
