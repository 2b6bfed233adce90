#pragma once
// The install-notice mail as the editor's window drives it: the install queue, the install
// dialog (at most one, modeless), the mail thread and the notices 32808 / 32809 (2 s each,
// one after another, while the window stays usable).
//
//   appendMember          a member added in an edit session: kept aside until the session's
//                         answer (no dialog yet)
//   queueMember           설치파일전송 on a member: warns about a doubtful address (32806),
//                         queues the member anyway and opens the dialog
//   queueDepartment       설치파일전송 on a department: its whole subtree, depth-first
//   transactionCommitted  LOAD_OK: the session's members join the queue; message 200 when
//                         nothing is queued, else the dialog
//   transactionFailed     LOAD_FAILED or a load lost with the link: the session's members are
//                         dropped (they were never stored, so their accounts do not exist)
//
// Confirming the dialog stores the message in every entry, hands the entries to the mail
// thread when the check box is on, and empties the queue. The accounts are read from the
// settings at that moment, so a changed account counts from the next mail on.
//
// A QObject of the GUI thread; owns the queue, the dialog, the mail thread and the notices.

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "InstallDialog.h"
#include "InstallMailThread.h"
#include "InstallQueue.h"
#include "common/ui/NoticeQueue.h"

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class InstallCommands : public QObject {
    Q_OBJECT

  public:
    static constexpr int kNoticeMs = 2000;
    static constexpr const char* kCaption = "조직도 편집기";

    struct Options {
        // Where the launcher is and where its copies are made.
        InstallMailer::Options mailer;
        // The settings file holding the mail accounts and [InstallMail] WebServer.
        std::string settingsApplication = "OrvaneServer";
    };

    // mail: the mail object created at start-up (may be empty). boxes and window: borrowed,
    // they outlive this object; window is the dialog's parent and the notices' place.
    InstallCommands(Component mail, Options options, ui::MessageBoxes& boxes, QWidget* window,
                    QObject* parent = nullptr);
    ~InstallCommands() override;

    // The server name (GROUPMAP_SERVER) and this machine's address for the coming mails; with
    // an empty or loopback address confirming refuses to send and says which setting to fill.
    void setServer(InstallServer server) { server_ = std::move(server); }
    const InstallServer& server() const { return server_; }

    void appendMember(InstallEntry entry);
    void queueMember(InstallEntry entry);
    void queueDepartment(const InstallDepartment& department);
    void transactionCommitted();
    void transactionFailed();

    // The notice texts 32808 and 32809.
    static QString noticeText(const QString& name, bool sent);

    const InstallQueue& queue() const { return queue_; }
    InstallDialog* dialog() const { return dialog_; }
    InstallMailThread& mailThread() { return *mail_; }
    ui::NoticeQueue& notices() { return *notices_; }

  signals:
    // The dialog was confirmed; `count` mails were handed to the mail thread (0 when the
    // check box was off, or when there is no address to mail: the members then stay queued).
    void mailsQueued(int count);

  private:
    void openDialog();
    void closeDialogAndEmpty();
    void confirm(const QString& message, bool send);

    ui::MessageBoxes& boxes_;
    QWidget* window_;  // borrowed
    std::string settingsApplication_;
    InstallServer server_;
    InstallQueue queue_;
    std::vector<InstallEntry> edited_;  // added in the open edit session, not yet committed
    QPointer<InstallDialog> dialog_;
    std::unique_ptr<ui::NoticeQueue> notices_;
    std::unique_ptr<InstallMailThread> mail_;
};

}  // namespace orvane::manager
