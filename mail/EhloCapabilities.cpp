/*
 * Splits an EHLO reply into lines at each newline, skips the greeting line and reads the STARTTLS
 * and SIZE keywords from the remaining lines into one result.
 */
#include "EhloCapabilities.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace ketmail {
namespace {

std::string upperTrimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

void take(std::string_view line, EhloCapabilities& found) {
    // "250-KEYWORD params" or "250 KEYWORD params"; the first line is the greeting itself.
    std::string keyword = upperTrimmed(line.substr(4));
    if (keyword == "STARTTLS") {
        found.startTls = true;
        return;
    }
    if (keyword != "SIZE" && !keyword.starts_with("SIZE ")) {
        return;
    }
    found.size = true;
    std::string_view limit = std::string_view(keyword).substr(4);
    while (!limit.empty() && limit.front() == ' ') {
        limit.remove_prefix(1);
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(limit.data(), limit.data() + limit.size(), value);
    // The limit is kept only when all the remaining text is a positive number: SIZE 35882577 sets
    // it, while a bare SIZE, SIZE 0 or trailing junk marks support alone.
    if (!limit.empty() && ec == std::errc() && end == limit.data() + limit.size() && value > 0) {
        found.sizeLimit = value;
    }
}

}  // namespace

EhloCapabilities EhloCapabilities::parse(std::string_view reply) {
    EhloCapabilities found;
    bool first = true;
    while (!reply.empty()) {
        std::size_t end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        reply = end == std::string_view::npos ? std::string_view() : reply.substr(end + 1);
        if (!first && line.size() > 4) {
            take(line, found);
        }
        first = false;
    }
    return found;
}

}  // namespace ketmail
