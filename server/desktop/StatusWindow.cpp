/*
 * Shows the server's status in a window for hosts without a system tray. Labels are filled by
 * showStatus() and showNotice(); buttons trigger the borrowed menu's actions, so a button and a
 * menu item take the same path to the shell. Closing is turned into a request, and the window goes
 * only when its owner deletes it.
 */
#include "StatusWindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ServerMenu.h"

namespace orvane::server::desktop {
namespace {

// The button takes the action's text and triggers the action, so a click emits the same menu
// signal.
QPushButton* commandButton(QAction* action, QWidget* parent) {
    auto* button = new QPushButton(action->text(), parent);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

}  // namespace

StatusWindow::StatusWindow(const QString& title, ServerMenu& menu, QWidget* parent)
    : QWidget(parent),
      name_(new QLabel(this)),
      portValue_(new QLabel(this)),
      users_(new QLabel(this)),
      notice_(new QLabel(this)),
      manager_(commandButton(menu.managerAction(), this)),
      port_(commandButton(menu.portAction(), this)),
      adminMail_(commandButton(menu.adminMailAction(), this)),
      exit_(new QPushButton(QStringLiteral("종료"), this)) {
    setWindowTitle(title);
    // The exit button has its own label but triggers the menu's exit action.
    connect(exit_, &QPushButton::clicked, menu.exitAction(), &QAction::trigger);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setMinimumWidth(320);

    auto* bar = new QMenuBar(this);
    bar->addMenu(&menu);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("서버 이름 :"), name_);
    form->addRow(QStringLiteral("대기 포트 :"), portValue_);
    form->addRow(QStringLiteral("접속 사용자 :"), users_);
    form->addRow(QStringLiteral("최근 알림 :"), notice_);
    auto* buttons = new QGridLayout;
    buttons->addWidget(manager_, 0, 0);
    buttons->addWidget(port_, 0, 1);
    buttons->addWidget(adminMail_, 1, 0);
    buttons->addWidget(exit_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Starts from an empty status until the shell's first refresh.
    showStatus({});
}

void StatusWindow::showStatus(const ShellCommands::Status& status) {
    name_->setText(QString::fromStdString(status.serverName));
    // A port of 0 or below shows the not-listening text instead of a number.
    portValue_->setText(status.port > 0 ? QString::number(status.port)
                                        : QStringLiteral("대기하지 않음"));
    users_->setText(QStringLiteral("%1 명").arg(status.usersOnline));
}

void StatusWindow::showNotice(const QString& text) {
    notice_->setText(text);
}

QString StatusWindow::serverNameText() const {
    return name_->text();
}

QString StatusWindow::portText() const {
    return portValue_->text();
}

QString StatusWindow::usersText() const {
    return users_->text();
}

QString StatusWindow::noticeText() const {
    return notice_->text();
}

void StatusWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window up; the shell turns closeRequested into an exit request,
    // and the window stays until the shell deletes it.
    event->ignore();
    emit closeRequested();
}

}  // namespace orvane::server::desktop
