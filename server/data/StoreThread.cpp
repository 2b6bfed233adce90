/*
 * Runs the queue on one thread. Callers push jobs under mutex_ and wake the thread, and loop takes
 * them in order: a plain operation alone, or a run of grouped writes together. Each runs with the
 * thread's own OperationContext. runGroup hands out a group's results only after its shared
 * transaction commits. postedWrites_ counts the posted writes still queued, and holds postGrouped
 * back at kMaxQueuedWrites.
 */
#include "StoreThread.h"

#include <cassert>
#include <chrono>
#include <utility>

#include "OrgChart.h"
#include "common/db/DbError.h"
#include "common/db/Transaction.h"
#include "server/metrics/ServerMetrics.h"

namespace orvane::data {
namespace {

double secondsSince(std::chrono::steady_clock::time_point began) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace

StoreThread::StoreThread(db::DatabaseLocation file, db::SiteKey site, DailyLog& log)
    : file_(std::move(file)), site_(std::move(site)), log_(log) {
    // The promise carries the new thread's id back. id.get() waits for it, so threadId_ is set
    // before the constructor returns, and `started`, on this stack, outlives its use.
    std::promise<std::thread::id> started;
    std::future<std::thread::id> id = started.get_future();
    thread_ = std::jthread([this, &started](std::stop_token stop) {
        started.set_value(std::this_thread::get_id());
        loop(stop);
    });
    threadId_ = id.get();
}

StoreThread::~StoreThread() {
    // Stopping ends the wait in loop, but loop keeps running jobs until the queue is empty, so
    // queued operations finish before join returns.
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

void StoreThread::checkCallerMayWait() {
    assert(OrgChart::accessesHeldHere() == 0);
}

void StoreThread::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

StoreResult StoreThread::runGrouped(Write write) {
    // On the store thread a waiting caller would wait for itself, so the write runs at once, with
    // no transaction of its own.
    if (std::this_thread::get_id() == threadId_) {
        GroupedWrite alone{std::move(write), nullptr, {}};
        return runWrite(*context_, alone);
    }
    checkCallerMayWait();
    std::promise<StoreResult> done;
    std::future<StoreResult> result = done.get_future();
    // The job points at `done` on this stack; that holds because result.get() blocks until
    // runGroup has set it.
    post(Job{{}, std::make_unique<GroupedWrite>(GroupedWrite{std::move(write), &done, {}})});
    return result.get();
}

void StoreThread::postGrouped(Write write, Committed committed) {
    if (std::this_thread::get_id() == threadId_) {
        GroupedWrite alone{std::move(write), nullptr, {}};
        StoreResult result = runWrite(*context_, alone);
        if (committed) {
            committed(result);
        }
        return;
    }
    checkCallerMayWait();
    auto job = std::make_unique<GroupedWrite>(
        GroupedWrite{std::move(write), nullptr, std::move(committed)});
    {
        std::unique_lock lock(mutex_);
        // Only posted writes count. With 4096 queued, the next caller waits here until takeGroup
        // removes some; runGrouped callers are not counted, since each already blocks.
        room_.wait(lock, [this] { return postedWrites_ < kMaxQueuedWrites; });
        ++postedWrites_;
        jobs_.push_back(Job{{}, std::move(job)});
    }
    wake_.notify_one();
}

// A grouped write that throws fails alone instead of ending the store thread or its group.
StoreResult StoreThread::runWrite(const OperationContext& ctx, GroupedWrite& g) {
    try {
        return g.write(ctx);
    } catch (const std::exception& e) {
        ctx.log.write(e.what());
        return StoreResult::EngineError;
    }
}

std::vector<std::unique_ptr<StoreThread::GroupedWrite>> StoreThread::takeGroup() {
    std::vector<std::unique_ptr<GroupedWrite>> group;
    std::size_t posted = 0;
    // Takes the grouped writes at the front in order, up to kMaxGroup, and stops at the first
    // plain job. For grouped, grouped, plain, grouped it takes two and leaves the plain job next.
    while (!jobs_.empty() && jobs_.front().grouped != nullptr && group.size() < kMaxGroup) {
        posted += jobs_.front().grouped->result == nullptr ? 1 : 0;
        group.push_back(std::move(jobs_.front().grouped));
        jobs_.pop_front();
    }
    postedWrites_ -= posted;
    if (posted > 0) {
        room_.notify_all();
    }
    return group;
}

void StoreThread::runGroup(const OperationContext& ctx,
                           std::vector<std::unique_ptr<GroupedWrite>>& group) {
    std::vector<StoreResult> results;
    results.reserve(group.size());
    // A lone write runs without a transaction.
    if (group.size() == 1) {
        results.push_back(runWrite(ctx, *group.front()));
    } else {
        try {
            db::Transaction transaction(ctx.db);
            for (const auto& g : group) {
                results.push_back(runWrite(ctx, *g));
            }
            transaction.commit();
        } catch (const db::DbError& e) {
            // Nothing of the group was kept: every write of it reports its failure.
            ctx.log.write(e.composed());
            // With results empty, the loop below gives every write EngineError and calls no
            // committed callback.
            results.clear();
        }
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        GroupedWrite& g = *group[i];
        StoreResult result = i < results.size() ? results[i] : StoreResult::EngineError;
        if (g.committed && i < results.size()) {
            g.committed(result);
        }
        if (g.result != nullptr) {
            g.result->set_value(result);
        }
    }
}

void StoreThread::loop(std::stop_token stop) {
    // The connection and context live on this thread's stack while the loop runs; context_ lets
    // run and the grouped calls reach them from inside a job.
    db::Database db(file_);
    OperationContext ctx{db, site_, log_};
    context_ = &ctx;
    std::unique_lock lock(mutex_);
    while (true) {
        // Returns when a job is queued or a stop is requested; while jobs are left, stopping does
        // not end the loop.
        wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
        if (jobs_.empty()) {
            break;  // stopping, and nothing left to run
        }
        auto began = std::chrono::steady_clock::now();
        if (jobs_.front().grouped != nullptr) {
            std::vector<std::unique_ptr<GroupedWrite>> group = takeGroup();
            // The lock is released while the work runs, so callers can keep queueing.
            lock.unlock();
            runGroup(ctx, group);
        } else {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job.run(ctx);
        }
        // For a group the time covers all its writes together.
        server::ServerMetrics::instance().databaseOperation(secondsSince(began));
        lock.lock();
    }
    context_ = nullptr;
}

}  // namespace orvane::data
