#pragma once
// Content types of attachments, by the extension of the name: everything from the name's
// first "." to its end, compared ignoring case. Pure functions, safe from any thread.

#include <string>
#include <string_view>

namespace ketmail {

class ContentTypes {
  public:
    // The registered type for the name's extension, else "application/octet-stream".
    static std::string forName(std::string_view name);
};

}  // namespace ketmail
