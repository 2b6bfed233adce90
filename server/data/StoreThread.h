#pragma once
// The store thread: one thread that runs every database operation of the server, one at a
// time, on its own connection to the database file.
//
// Design: callers on any thread hand run() a callable; it is queued, the store thread takes the
// queue in order and runs each callable with the OperationContext (connection, identity, log),
// and the caller blocks until its callable has finished and gets its result (an exception
// thrown by the callable is rethrown to the caller). A callable run from the store thread
// itself runs at once. The connection stays open between operations (each statement commits
// at once, nothing holds a lock or a transaction between them), so other processes can read
// and write the same file at any time.
//
// Writes that come in crowds (left memos) go through runGrouped() or postGrouped(): those
// queued back to back share one transaction (at most kMaxGroup), and a waiting caller gets its
// result only after that transaction has committed.
//
// Owns the thread, the queue and the connection. Destroying it finishes the queued operations
// first; run() must not be called once destruction has begun.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "OperationContext.h"
#include "StoreResult.h"

namespace orvane::data {

class StoreThread {
  public:
    // file: the database (DatabaseLocation::configured() for the server); log: borrowed, must
    // outlive the thread.
    StoreThread(db::DatabaseLocation file, db::SiteKey site, DailyLog& log);
    ~StoreThread();
    StoreThread(const StoreThread&) = delete;
    StoreThread& operator=(const StoreThread&) = delete;

    const db::SiteKey& site() const { return site_; }

    template <class F>
    auto run(F&& operation) -> std::invoke_result_t<F&, const OperationContext&> {
        using Result = std::invoke_result_t<F&, const OperationContext&>;
        if (std::this_thread::get_id() == threadId_) {
            return operation(*context_);
        }
        checkCallerMayWait();
        std::promise<Result> done;
        std::future<Result> result = done.get_future();
        post(Job{[&](const OperationContext& ctx) {
                     try {
                         if constexpr (std::is_void_v<Result>) {
                             operation(ctx);
                             done.set_value();
                         } else {
                             done.set_value(operation(ctx));
                         }
                     } catch (...) {
                         done.set_exception(std::current_exception());
                     }
                 },
                 nullptr});
        return result.get();
    }

    // A short write that may share a transaction: it must not open one of its own, and handles
    // the engine's errors itself (anything it throws fails it alone, as an EngineError).
    using Write = std::function<StoreResult(const OperationContext&)>;
    // Runs on the store thread once the write's transaction has committed, with its result.
    using Committed = std::function<void(StoreResult result)>;

    // Runs the write in one transaction with the grouped writes queued beside it and returns
    // its result once that transaction has committed; EngineError when the commit fails. From
    // the store thread itself it runs at once, on its own.
    StoreResult runGrouped(Write write);
    // The same for a write whose result nobody waits for: queued, and the caller goes on; the
    // write logs its own failure, `committed` learns of its success. Later operations see it
    // (the queue keeps order). The caller waits only while kMaxQueuedWrites such writes are
    // queued, so a flood is held back rather than piled up in memory. Never call it from the
    // network's I/O loop.
    void postGrouped(Write write, Committed committed = {});

    static constexpr std::size_t kMaxGroup = 512;
    static constexpr std::size_t kMaxQueuedWrites = 4096;

  private:
    struct GroupedWrite {
        Write write;
        std::promise<StoreResult>* result = nullptr;  // the waiting caller's; none if posted
        Committed committed;
    };
    struct Job {
        std::function<void(const OperationContext&)> run;  // a plain operation, or
        std::unique_ptr<GroupedWrite> grouped;             // a grouped write
    };

    void post(Job job);
    // Debug builds: the caller holds no chart Access, which LoadChart would wait for here.
    static void checkCallerMayWait();
    void loop(std::stop_token stop);
    // Store thread: the grouped writes at the front of the queue (the lock held on entry).
    std::vector<std::unique_ptr<GroupedWrite>> takeGroup();
    // Store thread: runs them together and hands out their results after the commit.
    void runGroup(const OperationContext& ctx, std::vector<std::unique_ptr<GroupedWrite>>& group);
    static StoreResult runWrite(const OperationContext& ctx, GroupedWrite& g);

    const db::DatabaseLocation file_;
    const db::SiteKey site_;
    DailyLog& log_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable room_;               // a posted write left the queue
    std::deque<Job> jobs_;                       // guarded by mutex_
    std::size_t postedWrites_ = 0;               // guarded by mutex_: posted writes queued
    const OperationContext* context_ = nullptr;  // set on the store thread before any job
    std::thread::id threadId_;
    std::jthread thread_;
};

}  // namespace orvane::data
