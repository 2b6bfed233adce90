#pragma once
#include <string>

namespace orvane {

// The first IPv4 address of this machine's host name (gethostname, then getaddrinfo) as
// dotted-decimal text; empty when the name cannot be resolved. Safe from any thread.
std::string hostAddress();

}  // namespace orvane
