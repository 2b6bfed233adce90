#pragma once
// The thread the install mails go out on, so that the window stays usable while each mail
// is composed and sent (an SMTP session can take seconds; a dead server, its time-out).
//
// Design: the GUI thread queues batches (the confirmed entries with the server identity and
// the accounts read at that moment); one worker thread takes them in order and sends the
// mails one after another through the one mail object, which only this worker ever touches
// after construction. Per mail it emits mailed() and progress(); the signals reach receivers
// on the GUI thread queued, in order. The destructor sends what is still queued (a member
// must not silently miss his notice because the editor was closed; each SMTP session is
// bounded by the mail component's reply time-out) and then joins the worker. An owner that
// wants to tell the administrator first asks busy().
//
// A QObject of the GUI thread; queue() from the GUI thread only.

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "InstallMailer.h"
#include "common/ComponentFactory.h"

namespace orvane::manager {

class InstallMailThread : public QObject {
    Q_OBJECT

  public:
    // component: the mail object created at start-up (may be empty: every mail then fails).
    InstallMailThread(Component component, InstallMailer::Options options,
                      QObject* parent = nullptr);
    ~InstallMailThread() override;

    void queue(std::vector<InstallEntry> entries, InstallServer server,
               InstallMailAccounts accounts);
    // True while mails are queued or being sent.
    bool busy() const;

  signals:
    // One member's mail went out (sent) or failed for good; name is the member's UserName.
    void mailed(const QString& name, bool sent, const QString& failure);
    // done of total mails of the batches queued so far are finished.
    void progress(int done, int total);
    // Every queued mail is finished.
    void finished();

  private:
    struct Batch {
        std::vector<InstallEntry> entries;
        InstallServer server;
        InstallMailAccounts accounts;
    };
    void run();

    Component component_;   // the worker's after construction
    InstallMailer mailer_;  // worker only
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Batch> batches_;  // guarded by mutex_
    int total_ = 0;              // guarded by mutex_
    int done_ = 0;               // guarded by mutex_
    bool sending_ = false;       // guarded by mutex_
    bool stopping_ = false;      // guarded by mutex_: no more batches will come
    std::thread worker_;         // last: starts after the members above exist
};

}  // namespace orvane::manager
