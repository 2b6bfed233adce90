/*
 * Sends alarm mail on its own thread. post() appends a job under the mutex and wakes the thread.
 * run() takes jobs one at a time in order, calls deliver() outside the lock, then calls the job's
 * callback with the result. Stopping goes through the jthread's stop token, and the destructor
 * then fails whatever is still queued.
 */
#include "AlarmMailer.h"

#include "common/ComponentFactory.h"
#include "mail/IMail.h"

namespace orvane::alarm {

AlarmMailer::AlarmMailer(std::size_t maxWaiting)
    : maxWaiting_(maxWaiting), thread_([this](std::stop_token stop) { run(stop); }) {}

AlarmMailer::~AlarmMailer() {
    // Stop and join first, so no job is being taken while the rest are failed; a mail already
    // inside deliver() finishes before join returns.
    thread_.request_stop();
    thread_.join();
    std::lock_guard lock(mutex_);
    for (Job& job : queue_) {
        job.done({false, "the server is stopping"});
    }
}

bool AlarmMailer::post(AlarmLetter letter, Done done) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the push, so the queue never grows past maxWaiting_; a
        // maxWaiting of 0 refuses every mail.
        if (queue_.size() >= maxWaiting_) {
            return false;
        }
        queue_.push_back(Job{std::move(letter), std::move(done)});
    }
    wake_.notify_one();
    return true;
}

void AlarmMailer::run(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Returns false only when a stop is requested and the queue is empty, so jobs queued
            // before a stop are still delivered before the thread ends.
            if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        MailResult result;
        // An exception from deliver() becomes a failed result, so one bad mail neither ends the
        // thread nor goes without its callback.
        try {
            result = deliver(job.letter);
        } catch (const std::exception& e) {
            result = {false, e.what()};
        }
        job.done(result);
    }
}

MailResult AlarmMailer::deliver(const AlarmLetter& letter) {
    Component component =
        createComponent(ketmail::kVersionIndependentProgId, ketmail::kInterfaceId);
    if (!component) {
        return {false, std::string(ketmail::kVersionIndependentProgId) + ": " + component.error()};
    }
    ketmail::IMail& mail = *component.as<ketmail::IMail>();
    mail.Subject(letter.subject);
    mail.From(letter.senderName, letter.senderAddress);
    mail.To(letter.recipientName, letter.recipientAddress);
    mail.Body(letter.html);
    if (!letter.attachment.empty()) {
        mail.Attach(letter.attachment.string());
    }
    // Any result other than S_OK counts as a failure and carries the component's own reason.
    if (mail.Send(letter.relayServer, letter.relayAccount, letter.relayPassword) == ketmail::S_OK) {
        return {true, {}};
    }
    return {false, mail.LastFailure()};
}

}  // namespace orvane::alarm
