/*
 * Keeps at most one pending stop under a mutex and lets one jthread sleep on a stop-token-aware
 * condition variable until its due time, then hands the remembered site and scope to the action.
 * Each call that changes pending_ notifies the thread, which reads the slot again after every
 * wake.
 */
#include "DelayedStop.h"

namespace orvane::hosting {

DelayedStop::DelayedStop(Action action)
    : action_(std::move(action)), thread_([this](std::stop_token stop) { run(stop); }) {}

DelayedStop::~DelayedStop() {
    thread_.request_stop();
    wake_.notify_all();
}

void DelayedStop::schedule(std::string siteID, std::chrono::milliseconds delay, bool allSites) {
    {
        std::lock_guard lock(mutex_);
        pending_ = Pending{std::move(siteID), allSites, std::chrono::steady_clock::now() + delay};
    }
    wake_.notify_all();
}

bool DelayedStop::cancel() {
    bool was = false;
    {
        std::lock_guard lock(mutex_);
        was = pending_.has_value();
        pending_.reset();
    }
    wake_.notify_all();
    return was;
}

bool DelayedStop::pending() const {
    std::lock_guard lock(mutex_);
    return pending_.has_value();
}

void DelayedStop::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (!pending_) {
            wake_.wait(lock, stop, [&] { return pending_.has_value(); });
            continue;
        }
        auto due = pending_->due;
        // Returns true only when the slot was cleared or given a new due time, so the loop reads
        // it again; a timeout or a stop request returns false and falls through to the checks
        // below.
        if (wake_.wait_until(lock, stop, due, [&] { return !pending_ || pending_->due != due; })) {
            continue;  // cancelled or replaced
        }
        if (stop.stop_requested() || !pending_) {
            break;
        }
        Pending fired = std::move(*pending_);
        pending_.reset();
        // Released while the action runs, so the action may itself schedule or cancel.
        lock.unlock();
        action_(fired.siteID, fired.allSites);
        lock.lock();
    }
}

}  // namespace orvane::hosting
