#pragma once
// A named lock that at most one process of this user holds at a time: an exclusive flock on
// "<runtime folder>/<name>.lock". The lock is held while the object lives and released by the
// kernel when the process ends, however it ends.

#include <memory>
#include <string>

namespace orvane {

class InstanceLock {
  public:
    // The lock, or nullptr when another holder has it (or the lock file cannot be made).
    static std::unique_ptr<InstanceLock> tryAcquire(const std::string& name);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

  private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace orvane
