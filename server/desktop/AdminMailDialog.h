#pragma once
// The administrator mail account dialog "관리자메일계정": 관리자 메일 (required), the outgoing
// mail server, 계정 이름 and 암호 (hidden), with 확인 and 취소. Modeless. 확인 hands the values to
// the save function; the dialog closes only when that accepted them (it tells the operator
// itself why not). 취소 closes without saving.
//
// A QWidget: GUI thread.

#include <QDialog>
#include <functional>

#include "common/AdminMailAccount.h"

class QLineEdit;
class QPushButton;

namespace orvane::server::desktop {

class AdminMailDialog : public QDialog {
    Q_OBJECT

  public:
    // True when the values were saved.
    using Save = std::function<bool(const AdminMailValues& values)>;

    AdminMailDialog(const AdminMailValues& current, Save save, QWidget* parent = nullptr);

    AdminMailValues values() const;

    QLineEdit* addressField() const { return address_; }
    QLineEdit* serverField() const { return server_; }
    QLineEdit* accountField() const { return account_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void confirm();

    const Save save_;
    QLineEdit* address_;
    QLineEdit* server_;
    QLineEdit* account_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace orvane::server::desktop
