#pragma once
// A handle on a running process by its id (a pidfd): it tells when that very process has ended,
// even when its id is reused afterwards, and whether the caller started it or not. Reaping is
// left to the parent.
//
// Owns the descriptor; movable, not copyable. One thread at a time.

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace orvane {

class ProcessHandle {
  public:
    // Nothing when no process has that id (it has ended and been reaped) or pidfds are missing.
    static std::optional<ProcessHandle> open(pid_t pid);

    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    pid_t pid() const { return pid_; }
    // Readable once the process has ended (for poll with other descriptors).
    int fd() const { return fd_; }
    // True once the process has ended, waiting at most `bound` for it.
    bool waitEnded(std::chrono::milliseconds bound) const;

  private:
    ProcessHandle(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
    pid_t pid_ = 0;
    int fd_ = -1;
};

}  // namespace orvane
