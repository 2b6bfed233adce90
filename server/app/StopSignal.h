#pragma once
// The stop signal lives in common/platform, shared with the hosting manager.

#include "common/platform/StopSignal.h"

namespace orvane::server {
using orvane::StopSignal;
}  // namespace orvane::server
