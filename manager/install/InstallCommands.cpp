/*
 * Install mail control. Members added in an edit session wait in edited_ until the transaction
 * result, while members and departments queued directly go straight into queue_. Each queueing
 * path shows one reused dialog listing the queue. Confirming writes the message into the queue,
 * then either hands the taken entries, the server and freshly loaded accounts to the mail thread,
 * or only empties the queue. Each result the mail thread reports becomes a timed notice.
 */
#include "InstallCommands.h"

#include "common/HostAddress.h"
#include "common/Settings.h"
#include "common/ui/MessageBoxes.h"

namespace orvane::manager {
namespace {

constexpr const char* kDefaultWebServer = "http://www.veltrasoft.com/";

InstallMailer::Options withWebServer(InstallMailer::Options options,
                                     const std::string& application) {
    if (options.webServer.empty()) {
        options.webServer =
            Settings(application).getString("InstallMail", "WebServer", kDefaultWebServer);
        if (!options.webServer.ends_with('/')) {
            options.webServer += '/';
        }
    }
    return options;
}

}  // namespace

// settingsApplication_ is declared before mail_, so it is already set when mail_'s initializer
// reads it. options.settingsApplication is copied before options.mailer is moved.
InstallCommands::InstallCommands(Component mail, Options options, ui::MessageBoxes& boxes,
                                 QWidget* window, QObject* parent)
    : QObject(parent),
      boxes_(boxes),
      window_(window),
      settingsApplication_(options.settingsApplication),
      notices_(std::make_unique<ui::NoticeQueue>(kNoticeMs, window)),
      mail_(std::make_unique<InstallMailThread>(
          std::move(mail), withWebServer(std::move(options.mailer), settingsApplication_))) {
    connect(mail_.get(), &InstallMailThread::mailed, this,
            [this](const QString& name, bool sent, const QString&) {
                // The third argument of mailed() is not used; only the name and the result pick
                // the notice.
                notices_->post(noticeText(name, sent));
            });
}

InstallCommands::~InstallCommands() {
    delete dialog_.data();
}

QString InstallCommands::noticeText(const QString& name, bool sent) {
    return sent ? QStringLiteral("%1님에게 메일을 성공적으로 발송하였습니다.").arg(name)
                : QStringLiteral("%1님에게 메일 전송을 실패하였습니다.").arg(name);
}

void InstallCommands::appendMember(InstallEntry entry) {
    edited_.push_back(std::move(entry));
}

void InstallCommands::queueMember(InstallEntry entry) {
    // A visible dialog's unconfirmed queue is dropped first, so the new dialog lists just this
    // member.
    closeDialogAndEmpty();
    // The warning does not stop the member from being queued.
    if (!isAcceptableInstallAddress(entry.Email)) {
        boxes_.warning(QString::fromUtf8(kCaption),
                       QStringLiteral("이메일주소가 정확하지 않습니다.\n사원정보중 이메일정보를 "
                                      "수정한 후 이용해 주시기 바랍니다."));
    }
    queue_.append(std::move(entry));
    openDialog();
}

void InstallCommands::queueDepartment(const InstallDepartment& department) {
    closeDialogAndEmpty();
    queue_.appendDepartment(department);
    openDialog();
}

void InstallCommands::transactionCommitted() {
    // The committed members join after any members already waiting in the queue.
    for (InstallEntry& entry : edited_) {
        queue_.append(std::move(entry));
    }
    edited_.clear();
    // With an empty queue, the user gets only the saved message and no dialog opens.
    if (queue_.empty()) {
        boxes_.information(QString::fromUtf8(kCaption),
                           QStringLiteral("데이터가 성공적으로 저장되었습니다."));
        return;
    }
    openDialog();
}

void InstallCommands::transactionFailed() {
    edited_.clear();
}

void InstallCommands::closeDialogAndEmpty() {
    // Only a visible dialog's queue is cleared. Members left after a send refused for lack of an
    // address survive a hidden dialog and are listed again.
    if (dialog_ && dialog_->isVisible()) {
        queue_.clear();
        dialog_->close();
    }
}

void InstallCommands::openDialog() {
    if (!dialog_) {
        // Created once and reused. If the dialog is deleted, the QPointer becomes null and the
        // next call creates and connects a new one.
        dialog_ = new InstallDialog(boxes_, window_);
        connect(dialog_.data(), &InstallDialog::confirmed, this, &InstallCommands::confirm);
    }
    dialog_->showEntries(queue_.entries());
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void InstallCommands::confirm(const QString& message, bool send) {
    // The message is stored before the address check, so members that stay queued keep it.
    queue_.setMessage(message.toStdString());
    if (send && !InstallMailer::isReachable(server_.address)) {
        // The members stay queued: once the address is set they are offered again.
        boxes_.warning(QString::fromUtf8(kCaption),
                       QStringLiteral("새 사원의 컴퓨터가 접속할 수 있는 이 컴퓨터의 주소가 없어 "
                                      "메일을 보내지 않았습니다.\n%1 에 이 컴퓨터의 주소를 "
                                      "적은 뒤 다시 보내 주십시오.")
                           .arg(QString::fromUtf8(kHostAddressSettingText)));
        emit mailsQueued(0);
        return;
    }
    // take() empties the queue; with the check box off the entries are simply dropped and 0 is
    // emitted.
    std::vector<InstallEntry> entries = queue_.take();
    int count = 0;
    if (send) {
        count = static_cast<int>(entries.size());
        // The accounts are read now, so a changed setting applies from this send on.
        mail_->queue(std::move(entries), server_, InstallMailAccounts::load(settingsApplication_));
    }
    emit mailsQueued(count);
}

}  // namespace orvane::manager
