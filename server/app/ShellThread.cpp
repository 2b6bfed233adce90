/*
 * Runs queued jobs on one owned thread in the order they were queued. run() hangs a done callback
 * on its entry; the loop calls it with true after the job, or stop() calls it with false when it
 * drops the entry.
 */
#include "ShellThread.h"

#include <utility>

namespace orvane::server {

// thread_ is the last member, so the queue, mutex and flag exist before loop() starts.
ShellThread::ShellThread() : thread_([this] { loop(); }) {}

ShellThread::~ShellThread() {
    stop();
}

void ShellThread::post(Job job) {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
        queue_.push_back({std::move(job), {}});
        wake_.notify_one();
    }
}

bool ShellThread::run(Job job) {
    std::mutex doneMutex;
    std::condition_variable doneWake;
    bool finished = false;
    bool ran = false;
    auto done = [&](bool didRun) {
        std::lock_guard lock(doneMutex);
        finished = true;
        ran = didRun;
        doneWake.notify_one();
    };
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        queue_.push_back({std::move(job), done});
        wake_.notify_one();
    }
    std::unique_lock lock(doneMutex);
    // finished, set under doneMutex, covers a done() that comes before this wait starts; run()
    // cannot return before done() has been called, so its locals outlive the captured references.
    doneWake.wait(lock, [&] { return finished; });
    return ran;
}

void ShellThread::stop() {
    std::deque<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    for (Entry& e : dropped) {
        if (e.done) {
            e.done(false);
        }
    }
}

void ShellThread::loop() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The stop flag is checked before the queue, so jobs still queued when stopping are
            // left for stop() to release.
            if (stopping_) {
                return;
            }
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        entry.job();
        if (entry.done) {
            entry.done(true);
        }
    }
}

}  // namespace orvane::server
