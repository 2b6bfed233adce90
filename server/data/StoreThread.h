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
// Owns the thread, the queue and the connection. Destroying it finishes the queued operations
// first; run() must not be called once destruction has begun.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

#include "OperationContext.h"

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
        std::promise<Result> done;
        std::future<Result> result = done.get_future();
        post([&](const OperationContext& ctx) {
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
        });
        return result.get();
    }

  private:
    using Job = std::function<void(const OperationContext&)>;

    void post(Job job);
    void loop(std::stop_token stop);

    const db::DatabaseLocation file_;
    const db::SiteKey site_;
    DailyLog& log_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> jobs_;                       // guarded by mutex_
    const OperationContext* context_ = nullptr;  // set on the store thread before any job
    std::thread::id threadId_;
    std::jthread thread_;
};

}  // namespace orvane::data
