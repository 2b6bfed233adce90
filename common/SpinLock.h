#pragma once
// A lock for critical sections of a few dozen instructions taken by many threads at a high
// rate (the log's pending lines): a waiter spins briefly, as the section is usually over by
// then, and only then sleeps until the holder lets go, so a holder that lost its processor
// costs no busy waiting. Never hold it across anything that can block.
//
// Meets BasicLockable (std::lock_guard works). Not copyable; safe from any thread.

#include <atomic>

namespace orvane {

class SpinLock {
  public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock() {
        for (int spins = 0; spins < 100; ++spins) {
            if (!locked_.load(std::memory_order_relaxed) &&
                !locked_.exchange(true, std::memory_order_acquire)) {
                return;
            }
            relax();
        }
        while (locked_.exchange(true, std::memory_order_acquire)) {
            locked_.wait(true, std::memory_order_relaxed);
        }
    }
    void unlock() {
        locked_.store(false, std::memory_order_release);
        locked_.notify_one();
    }

  private:
    static void relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> locked_{false};
};

}  // namespace orvane
