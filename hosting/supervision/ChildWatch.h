#pragma once
// The hosted servers this program started as its own children: one thread polls their process
// handles, reaps each as it ends and reports how it ended, and runs tasks due later (the
// restarts of crashed servers wait their back-off here).
//
// Owns the thread and the handles. add() and after() are safe from any thread; the callbacks
// run on the watch's thread, one at a time, and must not call back into this object's
// destructor. Destroying the watch stops the thread; children still running keep running (the
// init process reaps them once this program has gone).

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/ProcessHandle.h"

namespace orvane::hosting {

class ChildWatch {
  public:
    // status: as waitpid reports it.
    using Ended = std::function<void(pid_t pid, int status)>;

    explicit ChildWatch(Ended ended);
    ~ChildWatch();
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    // Watches a child of this process; false when it has already gone.
    bool add(pid_t pid);
    // Runs `task` on the watch's thread once `delay` has passed.
    void after(std::chrono::milliseconds delay, std::function<void()> task);

  private:
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::function<void()> task;
    };
    void run();
    void wake() const;
    int pollTimeoutMs() const;  // guarded by mutex_ (held by the caller)

    const Ended ended_;
    const int wakeFd_;
    std::mutex mutex_;
    std::vector<ProcessHandle> children_;  // guarded by mutex_
    std::vector<Timer> timers_;            // guarded by mutex_
    bool stopping_ = false;                // guarded by mutex_
    std::thread thread_;
};

// A server that ended this way failed, as systemd's Restart=on-failure judges it: an exit code
// other than 0, or a signal other than the ones that ask a program to end.
bool endedInFailure(int status);

// "exit code N" / "signal N (name)", for log lines.
std::string describeEnd(int status);

}  // namespace orvane::hosting
