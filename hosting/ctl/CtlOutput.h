#pragma once
// How pellmar-ctl prints: plain lines for people, or one JSON object per line with --json.

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosting/protocol/ServerRecord.h"

namespace orvane::hosting {

class CtlOutput {
  public:
    CtlOutput(std::ostream& out, bool json) : out_(out), json_(json) {}

    // One fact: "key: value" lines, or a JSON object.
    void fields(const std::vector<std::pair<std::string, std::string>>& fields);
    void server(const ServerRecord& r);

  private:
    std::ostream& out_;
    const bool json_;
};

}  // namespace orvane::hosting
