/*
 * Runs one worker thread that takes its whole mutex-guarded job queue at a time and runs packet
 * batches, close events and tasks in posting order. Packet and close jobs run only while their
 * connection still has the generation they were posted with. Packet buffers return to a bounded
 * spare list that takeBuffer() hands out again. post() notifies the condition variable only when
 * the thread has marked itself sleeping.
 */
#include "CSThread.h"

#include "common/net/Connection.h"
#include "common/net/NetEngine.h"

namespace orvane::net {
namespace {

// Caps the spare list at 64 buffers, and each kept buffer at 256 KiB of capacity.
constexpr std::size_t kMaxSpare = 64;
constexpr std::size_t kMaxSpareCapacity = 256 * 1024;

}  // namespace

// thread_ is the last member declared, so every other member is built before run() starts.
CSThread::CSThread(int index, WorkHandler& handler)
    : index_(index), handler_(handler), thread_([this](std::stop_token s) { run(s); }) {}

// The stop request wakes the wait, but run() returns only once the queue is empty, so jobs already
// queued still run.
CSThread::~CSThread() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CSThread::postPackets(std::shared_ptr<Connection> connection, std::uint64_t generation,
                           std::string bytes) {
    post(Job{Job::Type::Packets, std::move(connection), generation, std::move(bytes), {}});
}

void CSThread::postClose(std::shared_ptr<Connection> connection, std::uint64_t generation) {
    post(Job{Job::Type::Close, std::move(connection), generation, {}, {}});
}

void CSThread::postTask(std::function<void()> task) {
    post(Job{Job::Type::Task, nullptr, 0, {}, std::move(task)});
}

// Used only for Packets and Close jobs, which always carry a connection.
bool CSThread::current(const Job& job) {
    return job.connection->generation() == job.generation;
}

std::string CSThread::takeBuffer() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) {
        return {};
    }
    std::string b = std::move(spare_.back());
    spare_.pop_back();
    return b;
}

// sleeping_ is cleared under the lock, so a burst of posts to a sleeping thread sends one
// notification.
void CSThread::post(Job job) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        wake = sleeping_;
        sleeping_ = false;
    }
    if (wake) {
        wake_.notify_one();
    }
}

void CSThread::run(std::stop_token stop) {
    std::vector<Job> jobs;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            while (queue_.empty()) {
                if (stop.stop_requested()) {
                    return;
                }
                sleeping_ = true;
                // This wait also returns on a stop request; the loop then finds the queue empty
                // and returns.
                wake_.wait(lock, stop, [this] { return !queue_.empty(); });
                sleeping_ = false;
            }
            // jobs was emptied by recycle(), so the swap leaves queue_ empty while reusing the old
            // vector's capacity.
            jobs.swap(queue_);
        }
        for (Job& job : jobs) {
            switch (job.type) {
                case Job::Type::Packets:
                    runPackets(job);
                    break;
                case Job::Type::Close:
                    if (current(job)) {
                        current_ = job.connection;
                        handler_.onClose(*this, job.connection);
                    }
                    break;
                case Job::Type::Task:
                    // A task runs with no current connection, so it cannot see the previous job's
                    // connection.
                    current_.reset();
                    job.task();
                    break;
            }
        }
        current_.reset();
        recycle(jobs);
    }
}

void CSThread::runPackets(Job& job) {
    const Framing& framing = job.connection->framing();
    std::string_view rest = job.bytes;
    // The generation is rechecked before every packet, so a connection released partway through a
    // batch gets none of its remaining packets.
    while (!rest.empty() && current(job)) {
        FrameCheck f = framing.check(rest, rest.size());
        if (f.status != FrameStatus::Complete || f.size == 0) {
            break;  // the I/O loop only posts whole packets; never reached
        }
        current_ = job.connection;
        handler_.onPacket(*this, job.connection, rest.substr(0, f.size));
        rest.remove_prefix(f.size);
    }
    // Reports the whole batch size, including packets skipped because the connection moved on.
    job.connection->engine_.inputHandled(job.connection, job.bytes.size());
}

// Buffers over the cap, or beyond 64 spares, are freed when done is cleared.
void CSThread::recycle(std::vector<Job>& done) {
    std::lock_guard lock(mutex_);
    for (Job& job : done) {
        if (job.type == Job::Type::Packets && spare_.size() < kMaxSpare &&
            job.bytes.capacity() <= kMaxSpareCapacity) {
            job.bytes.clear();
            spare_.push_back(std::move(job.bytes));
        }
    }
    done.clear();
}

}  // namespace orvane::net
