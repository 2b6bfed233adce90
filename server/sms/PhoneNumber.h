#pragma once
// The form of a telephone number the SMS sender takes. Pure function; any thread.

#include <string>
#include <string_view>

namespace orvane::server {

// The number without dashes and blanks, as people write it ("010-1234 5678" -> "01012345678").
std::string dialableNumber(std::string_view number);

}  // namespace orvane::server
