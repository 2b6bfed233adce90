#pragma once
// Building JSON text for scripts: a quoted string with the escapes JSON requires (UTF-8 bytes
// pass through), and an object written field by field. Values, no threads.

#include <string>
#include <string_view>

namespace orvane {

// "text" with ", \ and control characters escaped.
std::string jsonString(std::string_view text);

// {"name":value,...}: add() takes a value already in JSON form.
class JsonObject {
  public:
    JsonObject& add(std::string_view name, std::string_view jsonValue);
    JsonObject& addString(std::string_view name, std::string_view text) {
        return add(name, jsonString(text));
    }
    JsonObject& addBool(std::string_view name, bool value) {
        return add(name, value ? "true" : "false");
    }
    std::string text() const { return "{" + body_ + "}"; }

  private:
    std::string body_;
};

}  // namespace orvane
