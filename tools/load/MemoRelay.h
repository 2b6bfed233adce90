#pragma once
// Memo relay: users 2k and 2k+1 form a pair and send each other MEMO_COMMAND, each sender
// keeping a window of memos in flight (sent and not yet delivered to its partner). Reports
// memos delivered per second and the server's CPU time per memo.

#include <string>
#include <vector>

#include "Scenario.h"

namespace orvane::tools {

class MemoRelay : public Scenario {
  public:
    using Scenario::Scenario;
    int run();

  private:
    void topUp(int user);
    // Tops up the senders whose memos were delivered since the last call: one write per
    // sender and round of events, however many memos it may send.
    void topUpWaiting();

    std::vector<std::string> packets_;  // user i's memo to its partner, packed
    std::vector<LoadConnection*> conns_;
    std::vector<int> waiting_;  // senders with room in their window
    std::vector<char> isWaiting_;
    bool sending_ = false;
};

}  // namespace orvane::tools
