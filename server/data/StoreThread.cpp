#include "StoreThread.h"

#include <chrono>
#include <utility>

#include "server/metrics/ServerMetrics.h"

namespace orvane::data {

StoreThread::StoreThread(db::DatabaseLocation file, db::SiteKey site, DailyLog& log)
    : file_(std::move(file)), site_(std::move(site)), log_(log) {
    std::promise<std::thread::id> started;
    std::future<std::thread::id> id = started.get_future();
    thread_ = std::jthread([this, &started](std::stop_token stop) {
        started.set_value(std::this_thread::get_id());
        loop(stop);
    });
    threadId_ = id.get();
}

StoreThread::~StoreThread() {
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

void StoreThread::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StoreThread::loop(std::stop_token stop) {
    db::Database db(file_);
    OperationContext ctx{db, site_, log_};
    context_ = &ctx;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, stop, [this] { return !jobs_.empty(); });
        if (jobs_.empty()) {
            break;  // stopping, and nothing left to run
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        auto began = std::chrono::steady_clock::now();
        job(ctx);
        server::ServerMetrics::instance().databaseOperation(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        lock.lock();
    }
    context_ = nullptr;
}

}  // namespace orvane::data
