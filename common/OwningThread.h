#pragma once
// The thread an object belongs to, checked in debug builds: classes whose header says "belongs
// to the thread that made it" keep one and call check() at the top of their public calls, so a
// call from the wrong thread stops a test run at once instead of racing. Release builds check
// nothing.
//
// Set on construction (or by adopt(), for an object made on one thread and handed to another
// before first use); reading it is safe from any thread.

#include <cassert>
#include <thread>

namespace orvane {

class OwningThread {
  public:
    OwningThread() noexcept : owner_(std::this_thread::get_id()) {}

    // The calling thread becomes the owner. Only before any other thread uses the object.
    void adopt() noexcept { owner_ = std::this_thread::get_id(); }

    bool isCurrent() const noexcept { return std::this_thread::get_id() == owner_; }

    void check() const noexcept { assert(isCurrent()); }

  private:
    std::thread::id owner_;
};

}  // namespace orvane
