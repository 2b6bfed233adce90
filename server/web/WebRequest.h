#pragma once
// One request of the browser page (docs/web-protocol.md) read from a text message: a JSON
// object with an integer "id", a string "op" and the op's arguments. Nesting is bounded before
// the JSON reader sees the text, so no input can take it deep into recursion.
// A value type; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::web {

inline constexpr int kMaxJsonDepth = 8;

struct WebRequest {
    std::int64_t id = 0;
    std::string op;
    nlohmann::json args;  // the whole object

    // The string argument `name`; nullopt when absent or not a string.
    std::optional<std::string> text(const char* name) const;
    // The integer argument `name`; nullopt when absent or not an integer.
    std::optional<std::int64_t> integer(const char* name) const;
    bool flag(const char* name) const;  // a boolean argument, false when absent
    // An array of strings; nullopt when absent, not an array or holding anything else.
    std::optional<std::vector<std::string>> texts(const char* name) const;

    // Reads a message. Nothing for text that is not a JSON object with "id" and "op", or that
    // nests deeper than kMaxJsonDepth.
    static std::optional<WebRequest> parse(std::string_view message);
};

}  // namespace orvane::web
