/*
 * Parses an HTTP request head into method, target and a list of headers with lower-cased names and
 * trimmed values, and answers header lookups on the result. parse() accepts only a head ending in
 * an empty line whose request line has three space-separated parts, with version HTTP/1.0 or
 * HTTP/1.1, and whose other lines are name:value. Anything else gives nullopt. Lookups take the
 * name already in lower case, because parse() stored names that way.
 */
#include "HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace orvane::web {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would give as plain char.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Any printable ASCII other than space and ':' is accepted. An empty string is not a token.
bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](unsigned char c) { return c > 32 && c < 127 && c != ':'; });
}

}  // namespace

std::string_view HttpRequest::header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerName) {
            return value;
        }
    }
    return {};
}

// Both sides are lower-cased and each comma-separated item is trimmed of spaces and tabs. So
// "keep-alive, Upgrade" holds "upgrade". An absent header yields an empty value and so false.
bool HttpRequest::headerHasToken(std::string_view lowerName, std::string_view token) const {
    std::string value = lower(header(lowerName));
    std::string want = lower(token);
    std::string_view rest = value;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        if (trim(rest.substr(0, comma)) == want) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return false;
}

std::optional<HttpRequest> HttpRequest::parse(std::string_view head) {
    if (head.size() < 4 || head.substr(head.size() - 4) != "\r\n\r\n") {
        return std::nullopt;
    }
    head.remove_suffix(2);  // every line now ends with CRLF
    // Example: "GET / HTTP/1.1\r\nHost: a\r\n\r\n" is now "GET / HTTP/1.1\r\nHost: a\r\n", so
    // every line, including the last, is found by its CRLF.
    std::size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    HttpRequest r;
    std::size_t sp1 = line.find(' ');
    // With no first space, sp2 stays npos and the head is refused. A line with extra spaces leaves
    // them in the version, which then fails the version test.
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos) {
        return std::nullopt;
    }
    r.method = std::string(line.substr(0, sp1));
    r.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    std::string_view version = line.substr(sp2 + 1);
    if (!isToken(r.method) || r.target.empty() || r.target.find(' ') != std::string::npos ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return std::nullopt;
    }
    std::size_t at = eol + 2;
    // Each pass takes one line up to its CRLF. Because the trimmed head ends in CRLF, end is never
    // npos here. A head with only the request line ends with at equal to the size, and so has no
    // headers.
    while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        std::string_view h = head.substr(at, end - at);
        std::size_t colon = h.find(':');
        if (colon == std::string_view::npos || !isToken(h.substr(0, colon))) {
            return std::nullopt;
        }
        // A name with a leading space fails isToken, so a folded line refuses the head. Repeated
        // names are all kept in order, and header() returns the first.
        r.headers.emplace_back(lower(h.substr(0, colon)), std::string(trim(h.substr(colon + 1))));
        at = end + 2;
    }
    return r;
}

}  // namespace orvane::web
