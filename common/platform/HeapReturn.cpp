/*
 * Runs one background thread that wakes every every_ and calls malloc_trim when mallinfo2 reports
 * more than freeAbove_ free bytes. The trims are counted under mutex_.
 */
#include "HeapReturn.h"

#include <malloc.h>

namespace orvane {

HeapReturn::HeapReturn(std::chrono::milliseconds every, std::size_t freeAbove)
    : every_(every), freeAbove_(freeAbove), thread_([this](std::stop_token s) { run(s); }) {}

HeapReturn::~HeapReturn() {
    // The notify ends the current wait at once. The jthread's destructor then joins the thread
    // before the mutex and condition variable are destroyed.
    thread_.request_stop();
    wake_.notify_all();
}

std::size_t HeapReturn::freeBytes() {
    struct mallinfo2 info = mallinfo2();
    return info.fordblks;
}

void HeapReturn::trimIfWorthIt() {
    if (freeBytes() > freeAbove_) {
        malloc_trim(0);
        std::lock_guard lock(mutex_);
        ++trims_;
    }
}

std::size_t HeapReturn::trims() const {
    std::lock_guard lock(mutex_);
    return trims_;
}

void HeapReturn::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate is never true, so only the timeout or a stop request ends the wait.
        wake_.wait_for(lock, stop, every_, [] { return false; });
        if (stop.stop_requested()) {
            return;
        }
        // The lock is dropped while trimming, so trims() callers are not held up by malloc_trim.
        lock.unlock();
        trimIfWorthIt();
        lock.lock();
    }
}

}  // namespace orvane
