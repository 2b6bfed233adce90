#pragma once
// Presence fan-out: with the users online, the first one toggles CHANGE_USERSTATE (away and
// back) with a window of changes in flight (sent and not yet seen back in its own copy of the
// broadcast). Reports broadcast deliveries per second over all connections.

#include "Scenario.h"

namespace orvane::tools {

class PresenceFanout : public Scenario {
  public:
    using Scenario::Scenario;
    int run();
};

}  // namespace orvane::tools
