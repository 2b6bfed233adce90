#pragma once
// The mail thread of the alarm service. Alarm mail goes out over SMTP, whose dialogue can
// wait up to 30 seconds for each reply; it runs here, one mail at a time, so that neither the
// store thread (every login waits on it) nor the network and work threads ever wait for a
// relay: a work thread hands the mail over and goes on, and the mail thread reports the
// result through the callback that came with it. The queue is bounded; a mail that finds it
// full is refused at once.
//
// Each mail is sent through a fresh Ketmail "Mail" object, created by ProgID on the mail
// thread and released when the mail is done: the object stamps its Date header when it is
// created, so a fresh one keeps the date current, and no object is ever shared between
// threads.
//
// Owns the mail thread. post() is safe from any thread; callbacks run on the mail thread (and
// in the destructor, which answers mails still waiting as failed and joins the thread), so
// what they use must outlive the mailer.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::alarm {

// One mail as the mail component takes it. Texts are UTF-8.
struct AlarmLetter {
    std::string subject;
    std::string senderName;
    std::string senderAddress;
    std::string recipientName;
    std::string recipientAddress;
    std::string html;
    std::filesystem::path attachment;  // empty: none
    std::string relayServer;
    std::string relayAccount;
    std::string relayPassword;
};

struct MailResult {
    bool sent = false;
    std::string failure;  // why not, for the log; never holds the password
};

class AlarmMailer {
  public:
    using Done = std::function<void(const MailResult&)>;

    static constexpr std::size_t kDefaultMaxWaiting = 256;

    explicit AlarmMailer(std::size_t maxWaiting = kDefaultMaxWaiting);
    ~AlarmMailer();
    AlarmMailer(const AlarmMailer&) = delete;
    AlarmMailer& operator=(const AlarmMailer&) = delete;

    // Queues the mail for the mail thread and returns at once; done gets the result once the
    // mail has been delivered or has failed. False (done is not called) when maxWaiting
    // mails are already waiting.
    bool post(AlarmLetter letter, Done done);

  private:
    struct Job {
        AlarmLetter letter;
        Done done;
    };

    void run(std::stop_token stop);
    static MailResult deliver(const AlarmLetter& letter);

    const std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> queue_;  // guarded by mutex_
    std::jthread thread_;    // last: stopped and joined before the queue goes
};

}  // namespace orvane::alarm
