#pragma once
// The install dialog 관리자의 말: the queued members (name with the female or male picture,
// ID), the check box that sends the install mails, and the administrator's message of at most
// 1000 characters (longer input is refused with message 61716). Enter and Escape do not close
// it; 확인 emits confirmed() and closes it. A view: what confirming does is the owner's.
//
// Modeless, at most one at a time (its owner keeps it). GUI thread only.

#include <QDialog>

#include <vector>

#include "InstallEntry.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class InstallDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kMessageLimit = 1000;

    // boxes: borrowed, outlives the dialog.
    InstallDialog(ui::MessageBoxes& boxes, QWidget* parent = nullptr);

    // Lists these entries, replacing the rows shown.
    void showEntries(const std::vector<InstallEntry>& entries);

    QTreeWidget* list() const { return list_; }
    QCheckBox* sendBox() const { return send_; }
    QPlainTextEdit* messageEdit() const { return message_; }
    QPushButton* okButton() const { return ok_; }

  signals:
    // 확인: the message as typed, and whether the mails are to be sent.
    void confirmed(const QString& message, bool send);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Keeps the columns at 40 % and 30 % of the list's width as it changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void limitMessage();
    void sizeColumns();

    ui::MessageBoxes& boxes_;
    QTreeWidget* list_;
    QCheckBox* send_;
    QPlainTextEdit* message_;
    QPushButton* ok_;
    QString accepted_;  // the message text last within the limit
};

}  // namespace orvane::manager
