#pragma once
// The work threads of a server and their load counters (connections bound to each).
// bind() gives a new connection the least-loaded thread (the first on ties) for its whole
// life; pick() chooses one for a one-off job without counting it. Safe from any thread.

#include <memory>
#include <mutex>
#include <vector>

#include "common/net/CSThread.h"

namespace orvane::net {

class CThreadPool {
  public:
    // Starts n work threads at once.
    CThreadPool(int n, WorkHandler& handler);
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    int size() const { return static_cast<int>(threads_.size()); }
    CSThread& thread(int i) { return *threads_.at(static_cast<std::size_t>(i)); }

    int bind();
    void unbind(int i);
    int pick() const;
    int load(int i) const;

  private:
    int lowestLocked() const;

    std::vector<std::unique_ptr<CSThread>> threads_;
    mutable std::mutex mutex_;
    std::vector<int> loads_;  // guarded by mutex_
};

}  // namespace orvane::net
