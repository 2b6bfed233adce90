#pragma once
// The command line of orvane-post:
//
//   orvane-post [--alarm TEXT] [--send] TITLE MESSAGE
//
// A value type.

#include <optional>
#include <string>
#include <vector>

namespace orvane::tools {

struct PostOptions {
    std::string title;                 // the window to post to
    std::string message;               // the message name, e.g. ASP_SERVER_UPDATEGROUPMAP
    std::optional<std::string> alarm;  // UTF-8 text for the shared memory named after TITLE
    bool send = false;                 // wait until the window has handled the message

    // Nothing, with the reason in error, when the arguments are not usable.
    static std::optional<PostOptions> parse(const std::vector<std::string>& args,
                                            std::string& error);
};

}  // namespace orvane::tools
