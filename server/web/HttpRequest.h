#pragma once
// An HTTP/1.1 request head as the web listener reads it (method, target, headers), socket-free.
// Header names are compared without regard to case; a head that is not of the form
// "METHOD SP target SP HTTP/1.x" followed by "name: value" lines reads as nothing.
// A value type; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::web {

struct HttpRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

    // The first header of that (lower-case) name; empty when absent.
    std::string_view header(std::string_view lowerName) const;
    // Whether a comma-separated header holds `token` (without regard to case).
    bool headerHasToken(std::string_view lowerName, std::string_view token) const;

    // Reads a head ending with its empty line.
    static std::optional<HttpRequest> parse(std::string_view head);
};

}  // namespace orvane::web
