/*
 * Sends install mails on one worker thread fed by a deque of batches under one mutex. queue()
 * appends a batch and wakes the worker, and run() takes batches in order and reports each mail
 * through signals. The destructor sets stopping_ and joins once the deque is drained. The done and
 * total counters span every batch queued since the worker was last idle.
 */
#include "InstallMailThread.h"

#include "IMail.h"

namespace orvane::manager {

// component_ is initialised before mailer_ (declaration order), so the mailer borrows the
// interface of the stored component; an empty component gives it a null mail object.
InstallMailThread::InstallMailThread(Component component, InstallMailer::Options options,
                                     QObject* parent)
    : QObject(parent),
      component_(std::move(component)),
      mailer_(component_ ? component_.as<ketmail::IMail>() : nullptr, std::move(options)),
      worker_([this] { run(); }) {}

InstallMailThread::~InstallMailThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void InstallMailThread::queue(std::vector<InstallEntry> entries, InstallServer server,
                              InstallMailAccounts accounts) {
    // An empty list returns without waking the worker or touching the counters.
    if (entries.empty()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        total_ += static_cast<int>(entries.size());
        batches_.push_back({std::move(entries), std::move(server), std::move(accounts)});
    }
    wake_.notify_all();
}

bool InstallMailThread::busy() const {
    std::lock_guard lock(mutex_);
    return sending_ || !batches_.empty();
}

void InstallMailThread::run() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            // The worker wakes for work or for stop; when stopping with batches left, it keeps
            // sending until the deque is empty.
            wake_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
            if (batches_.empty()) {
                return;  // stopping, and nothing is left to send
            }
            batch = std::move(batches_.front());
            batches_.pop_front();
            // sending_ keeps busy() true while this batch, already out of the deque, is being
            // sent.
            sending_ = true;
        }
        for (const InstallEntry& entry : batch.entries) {
            bool sent = mailer_.send(entry, batch.server, batch.accounts);
            // Read straight after send, before the next mail overwrites it.
            QString failure = QString::fromStdString(mailer_.lastFailure());
            int done = 0;
            int total = 0;
            {
                std::lock_guard lock(mutex_);
                done = ++done_;
                total = total_;
            }
            emit mailed(QString::fromStdString(entry.UserName), sent, failure);
            emit progress(done, total);
        }
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            sending_ = false;
            idle = batches_.empty();
            if (idle) {
                // The counters reset only when nothing is queued. If a batch of 2 arrives while a
                // batch of 3 is sending, total_ becomes 5 and progress ends at 5/5 before the
                // reset.
                done_ = total_ = 0;
            }
        }
        if (idle) {
            emit finished();
        }
    }
}

}  // namespace orvane::manager
