#pragma once
// Memory: the server's resident memory before any login and with every user logged in (the
// login broadcasts died down); reports the growth per logged-in user. Needs the server's pid.

#include "Scenario.h"

namespace orvane::tools {

class MemoryFootprint : public Scenario {
  public:
    using Scenario::Scenario;
    int run();
};

}  // namespace orvane::tools
