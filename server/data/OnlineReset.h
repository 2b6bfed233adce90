#pragma once
// Marks every member of this server offline: run at start, when nobody can be logged in on a
// server that has only just started, so that members a crash (or a kill) left marked online
// are neither shown online nor refused at their next login. Runs on the store thread
// (through DataStore::run).

#include "OperationContext.h"

namespace orvane::data {

// The number of members that were marked online; -1 on an engine error (logged).
int MarkAllMembersOffline(const OperationContext& ctx);

}  // namespace orvane::data
