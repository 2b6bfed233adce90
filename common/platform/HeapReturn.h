#pragma once
// Hands the memory the allocator holds free back to the system. A burst (thousands of logins
// at once, a broadcast backlog queued for slow readers) grows the allocator's arenas; once it
// is written out, most of that memory lies free between chunks still in use, and the C library
// returns only what lies at the very top of its main heap by itself, so a server that lives for
// months would keep every burst's pages resident.
//
// Owns a thread of its own that looks every `every` and trims the arenas when more than
// `freeAbove` bytes lie free in them. Trimming takes each arena's lock briefly; nothing else
// waits for it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace orvane {

class HeapReturn {
  public:
    static constexpr std::chrono::milliseconds kEvery{2000};
    static constexpr std::size_t kFreeAbove = 8 * 1024 * 1024;

    explicit HeapReturn(std::chrono::milliseconds every = kEvery,
                        std::size_t freeAbove = kFreeAbove);
    ~HeapReturn();
    HeapReturn(const HeapReturn&) = delete;
    HeapReturn& operator=(const HeapReturn&) = delete;

    // Bytes the allocator holds free in its arenas now.
    static std::size_t freeBytes();
    // Trims done so far.
    std::size_t trims() const;

  private:
    void run(std::stop_token stop);
    void trimIfWorthIt();

    const std::chrono::milliseconds every_;
    const std::size_t freeAbove_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::size_t trims_ = 0;  // guarded by mutex_
    std::jthread thread_;
};

}  // namespace orvane
