/*
 * Parses orvane-post's arguments. Options may appear anywhere among them, and exactly two other
 * words must remain: a title and a one-word message.
 */
#include "PostOptions.h"

namespace orvane::tools {

std::optional<PostOptions> PostOptions::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    PostOptions o;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // --alarm takes the next argument as its text, even one that starts with --.
        if (a == "--alarm") {
            if (i + 1 >= args.size()) {
                error = "--alarm needs a text";
                return std::nullopt;
            }
            o.alarm = args[++i];
        } else if (a == "--send") {
            o.send = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            error = "unknown option: " + a;
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        error = "a window title and a message are needed";
        return std::nullopt;
    }
    o.title = positional[0];
    o.message = positional[1];
    // An empty title or message is refused, as is a message containing a space, CR or LF; the
    // error names only the message.
    if (o.title.empty() || o.message.empty() ||
        o.message.find_first_of(" \r\n") != std::string::npos) {
        error = "the message is one word";
        return std::nullopt;
    }
    return o;
}

}  // namespace orvane::tools
