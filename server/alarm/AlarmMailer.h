#pragma once
// The mail thread of the alarm service. Alarm mail goes out over SMTP, whose dialogue can
// wait up to 30 seconds for each reply; it runs here, one mail at a time, so that neither the
// store thread (every login waits on it) nor the network threads ever wait for a relay. The
// work thread that asks for a mail waits for its result, as the alarm command expects.
//
// Each mail is sent through a fresh Ketmail "Mail" object, created by ProgID on the mail
// thread and released when the mail is done: the object stamps its Date header when it is
// created, so a fresh one keeps the date current, and no object is ever shared between
// threads.
//
// Owns the mail thread. send() is safe from any thread; the destructor answers mails still
// waiting as failed and joins the thread.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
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
    AlarmMailer();
    ~AlarmMailer();
    AlarmMailer(const AlarmMailer&) = delete;
    AlarmMailer& operator=(const AlarmMailer&) = delete;

    // Hands the mail to the mail thread and waits until it has been delivered or has failed.
    MailResult send(AlarmLetter letter);

  private:
    struct Job {
        AlarmLetter letter;
        std::promise<MailResult> result;
    };

    void run(std::stop_token stop);
    static MailResult deliver(const AlarmLetter& letter);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> queue_;  // guarded by mutex_
    std::jthread thread_;    // last: stopped and joined before the queue goes
};

}  // namespace orvane::alarm
