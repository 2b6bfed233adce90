#pragma once
// The shell's own thread: runs the shell's jobs (window messages, answers of the operator)
// one at a time, in the order they were posted, away from the engine's threads and the store
// thread.
//
// Owns the thread. post() and run() are safe from any thread but the shell thread itself
// (run() from there would wait for itself). stop() ends the thread after the job in hand; jobs
// still queued are dropped and their run() callers released with false.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane::server {

class ShellThread {
  public:
    using Job = std::function<void()>;

    ShellThread();
    ~ShellThread();
    ShellThread(const ShellThread&) = delete;
    ShellThread& operator=(const ShellThread&) = delete;

    // Queues the job and returns; dropped once the thread has been stopped.
    void post(Job job);
    // Queues the job and waits until it has run; false when it was dropped.
    bool run(Job job);
    void stop();

    // True on the shell thread itself (the jobs' thread).
    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    struct Entry {
        Job job;
        std::function<void(bool ran)> done;  // may be empty
    };
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> queue_;  // guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_
    std::thread thread_;
};

}  // namespace orvane::server
