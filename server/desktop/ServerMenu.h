#pragma once
// The server's menu "서버기능": 조직도관리.. (the default item), 포트 설정, 관리자메일계정, the
// about item and 종료. The tray icon opens it; the status window carries it in its menu bar.
// Each item only emits its signal; the shell acts on it.
//
// A QWidget: GUI thread.

#include <QMenu>

namespace orvane::server::desktop {

class ServerMenu : public QMenu {
    Q_OBJECT

  public:
    explicit ServerMenu(QWidget* parent = nullptr);

    QAction* managerAction() const { return manager_; }
    QAction* portAction() const { return port_; }
    QAction* adminMailAction() const { return adminMail_; }
    QAction* aboutAction() const { return about_; }
    QAction* exitAction() const { return exit_; }

  signals:
    void showManagerChosen();
    void portChosen();
    void adminMailChosen();
    void aboutChosen();
    void exitChosen();

  private:
    QAction* manager_;
    QAction* port_;
    QAction* adminMail_;
    QAction* about_;
    QAction* exit_;
};

}  // namespace orvane::server::desktop
