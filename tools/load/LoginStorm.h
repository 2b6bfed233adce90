#pragma once
// Login storm: every user's connection is opened and greeted, then all send GET_AUTHORIZATION
// at once with an outdated chart version, so each receives the full chart. Reports logins per
// second and the time from the first request to the last ENDSERVICE.

#include "Scenario.h"

namespace orvane::tools {

class LoginStorm : public Scenario {
  public:
    using Scenario::Scenario;
    // The process exit code: 0 when every user got in.
    int run();
};

}  // namespace orvane::tools
