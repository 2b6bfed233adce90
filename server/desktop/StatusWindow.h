#pragma once
// The small status window shown where there is no system tray: the server's name, its port,
// the users online and the last notification, with the commands of the menu "서버기능" as
// buttons and in the menu bar. Closing it asks for the exit like the menu's 종료.
//
// A QWidget: GUI thread. The menu is borrowed and must outlive the window.

#include <QString>
#include <QWidget>

#include "server/app/ShellCommands.h"

class QLabel;
class QPushButton;

namespace orvane::server::desktop {

class ServerMenu;

class StatusWindow : public QWidget {
    Q_OBJECT

  public:
    StatusWindow(const QString& title, ServerMenu& menu, QWidget* parent = nullptr);

    void showStatus(const ShellCommands::Status& status);
    void showNotice(const QString& text);

    QString serverNameText() const;
    QString portText() const;
    QString usersText() const;
    QString noticeText() const;
    QPushButton* managerButton() const { return manager_; }
    QPushButton* portButton() const { return port_; }
    QPushButton* adminMailButton() const { return adminMail_; }
    QPushButton* exitButton() const { return exit_; }

  signals:
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* name_;
    QLabel* portValue_;
    QLabel* users_;
    QLabel* notice_;
    QPushButton* manager_;
    QPushButton* port_;
    QPushButton* adminMail_;
    QPushButton* exit_;
};

}  // namespace orvane::server::desktop
