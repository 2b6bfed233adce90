/*
 * Starts n CSThreads and counts, under one mutex, the connections bound to each. bind() and pick()
 * choose the lowest count; only bind() increments it, and unbind() undoes one bind.
 */
#include "CThreadPool.h"

namespace orvane::net {

CThreadPool::CThreadPool(int n, WorkHandler& handler) : loads_(static_cast<std::size_t>(n), 0) {
    for (int i = 0; i < n; ++i) {
        threads_.push_back(std::make_unique<CSThread>(i, handler));
    }
}

// The strict comparison keeps the earliest index on ties: loads {2, 1, 1} give thread 1.
int CThreadPool::lowestLocked() const {
    int best = 0;
    for (std::size_t i = 1; i < loads_.size(); ++i) {
        if (loads_[i] < loads_[static_cast<std::size_t>(best)]) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

int CThreadPool::bind() {
    std::lock_guard lock(mutex_);
    int i = lowestLocked();
    ++loads_[static_cast<std::size_t>(i)];
    return i;
}

// Bad indices and zero counts are ignored, so a repeated unbind cannot drive a count negative.
void CThreadPool::unbind(int i) {
    std::lock_guard lock(mutex_);
    if (i >= 0 && static_cast<std::size_t>(i) < loads_.size() &&
        loads_[static_cast<std::size_t>(i)] > 0) {
        --loads_[static_cast<std::size_t>(i)];
    }
}

int CThreadPool::pick() const {
    std::lock_guard lock(mutex_);
    return lowestLocked();
}

// at() throws std::out_of_range for an index outside the pool.
int CThreadPool::load(int i) const {
    std::lock_guard lock(mutex_);
    return loads_.at(static_cast<std::size_t>(i));
}

}  // namespace orvane::net
