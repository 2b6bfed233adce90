/*
 * Builds the mail account form from the current values. On 확인 it passes what was typed to the save
 * function, and the dialog is accepted only when that returns true; otherwise it stays open with
 * the entered values.
 */
#include "AdminMailDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane::server::desktop {
namespace {

QString qt(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Every field is created as a child of the dialog, so Qt deletes it with the dialog.
QLineEdit* field(const std::string& value, QWidget* parent) {
    auto* edit = new QLineEdit(qt(value), parent);
    edit->setMinimumWidth(260);
    return edit;
}

}  // namespace

AdminMailDialog::AdminMailDialog(const AdminMailValues& current, Save save, QWidget* parent)
    : QDialog(parent),
      save_(std::move(save)),
      address_(field(current.EmailAddress, this)),
      server_(field(current.MailServer, this)),
      account_(field(current.MailAccount, this)),
      password_(field(current.MailPasswd, this)),
      ok_(new QPushButton(QStringLiteral("확인"), this)),
      cancel_(new QPushButton(QStringLiteral("취소"), this)) {
    setWindowTitle(QStringLiteral("관리자메일계정"));
    setModal(false);
    // Only the display is masked; values() still returns the typed password.
    password_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("관리자 메일"), address_);
    form->addRow(QStringLiteral("메일 서버(SMTP)"), server_);
    form->addRow(QStringLiteral("계정 이름"), account_);
    form->addRow(QStringLiteral("암호"), password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    // Constructing the layout with `this` installs it on the dialog; the form and button rows
    // become its children through addLayout.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // As the default button, it makes Enter run confirm.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &AdminMailDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

AdminMailValues AdminMailDialog::values() const {
    return {address_->text().toStdString(), server_->text().toStdString(),
            account_->text().toStdString(), password_->text().toStdString()};
}

void AdminMailDialog::confirm() {
    if (save_(values())) {
        accept();
    }
}

}  // namespace orvane::server::desktop
