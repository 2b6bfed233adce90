/*
 * Turns one text message into a WebRequest and reads typed arguments back out of it. parse runs
 * the bracket count in shallow first, then the JSON reader, then checks "id" and "op". The
 * accessors look names up in args, which keeps the whole object, so "id" and "op" can be read
 * through them too.
 */
#include "WebRequest.h"

namespace orvane::web {
namespace {

// Counts open brackets outside strings and fails as soon as one more than kMaxJsonDepth is open.
// It checks nesting only, not well-formedness. Example: nine '[' in a row reach depth 9 > 8 and
// give false, while "[[[[" inside a quoted string counts nothing.
bool shallow(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) {
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> WebRequest::text(const char* name) const {
    auto it = args.find(name);
    if (it == args.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<std::int64_t> WebRequest::integer(const char* name) const {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

bool WebRequest::flag(const char* name) const {
    auto it = args.find(name);
    return it != args.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::vector<std::string>> WebRequest::texts(const char* name) const {
    auto it = args.find(name);
    if (it == args.end() || !it->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    // One non-string element discards the whole result; an empty array gives an empty vector, not
    // nullopt.
    for (const nlohmann::json& v : *it) {
        if (!v.is_string()) {
            return std::nullopt;
        }
        out.push_back(v.get<std::string>());
    }
    return out;
}

std::optional<WebRequest> WebRequest::parse(std::string_view message) {
    if (!shallow(message)) {
        return std::nullopt;
    }
    // With no callback and exceptions off, bad text yields a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(message, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::nullopt;
    }
    auto id = j.find("id");
    auto op = j.find("op");
    if (id == j.end() || !id->is_number_integer() || op == j.end() || !op->is_string()) {
        return std::nullopt;
    }
    WebRequest r;
    r.id = id->get<std::int64_t>();
    r.op = op->get<std::string>();
    r.args = std::move(j);
    return r;
}

}  // namespace orvane::web
