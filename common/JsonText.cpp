/*
 * Escapes text into a JSON string literal and collects name/value pairs into an object body, which
 * the header's JsonObject wraps in braces.
 */
#include "JsonText.h"

#include <cstdio>

namespace orvane {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::add(std::string_view name, std::string_view jsonValue) {
    // A comma goes only between fields, so the first add() writes none and an object with no
    // fields reads "{}".
    if (!body_.empty()) {
        body_ += ",";
    }
    body_ += jsonString(name);
    body_ += ":";
    body_ += jsonValue;
    return *this;
}

}  // namespace orvane
