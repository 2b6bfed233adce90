#pragma once
// An administrator types `sudo orvane-ctl ...`; the server runs as the service user of the
// package, and its window accepts only its own user. Run as root without the suite's folders
// in the environment, the tool becomes that user with the package's folders. Call once at
// start, before any thread.

#include <string>

namespace orvane::tools {

class ServiceUser {
  public:
    // False, with a message in error, when becoming the service user failed; true when there
    // was nothing to do or it worked.
    static bool adopt(std::string& error);
};

}  // namespace orvane::tools
