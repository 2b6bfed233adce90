#pragma once
// The ordered header list a mail object keeps for its whole life. "set" replaces a header
// and moves it to the end; "setDefault" adds one only when the name is not there yet. The
// list is written last header first. Owned by one mail object; one thread at a time.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ketmail {

class HeaderList {
  public:
    void set(std::string_view name, std::string_view value);
    void setDefault(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    bool contains(std::string_view name) const;

    // "Name: value\r\n" for every header, in reverse order of the list.
    std::string write() const;

  private:
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace ketmail
