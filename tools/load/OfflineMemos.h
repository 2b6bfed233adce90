#pragma once
// Offline memos: the first --users users log in and each sends --memos MEMO_COMMANDs at once
// to a user who is not logged in (taken from the end of the user list), so the server stores
// every one as a left memo. The server does not confirm a stored memo, so the scenario counts
// the rows of LeavedMemo in the database until all are there. Reports memos stored per second
// and the server's CPU per memo.

#include <memory>

#include "Scenario.h"
#include "common/db/Database.h"

namespace orvane::tools {

class OfflineMemos : public Scenario {
  public:
    using Scenario::Scenario;
    int run();

  private:
    // Left memos of the site in the database; nothing when it cannot be read.
    std::optional<long long> storedMemos();

    std::unique_ptr<db::Database> db_;  // opened at the first count, kept for the others
};

}  // namespace orvane::tools
