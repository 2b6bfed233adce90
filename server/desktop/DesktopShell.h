#pragma once
// The messenger server's desktop shell: the tray icon with the tool tip "퀼메신저 오르반 서버"
// and the menu "서버기능" (double-click shows the organisation-chart manager), or, without a
// system tray, the status window with the same commands; the notification popup; the port
// dialog; the administrator mail account dialog; the message boxes and the exit question.
//
// Owns its widgets; lives on the GUI thread and is reached from the server's threads only
// through GuiHandoff. It acts through the server's ShellCommands, which return at once, so the
// GUI thread never waits for the server and the server never waits for the operator.
//
// The end: serverEnded() comes when the server has stopped. A server that ended while starting
// has told the operator why in a message box: the shell emits finished() once every such box
// has been read. A server that served ended on the operator's word (the exit command, SIGTERM):
// finished() comes at once, and the application's end closes whatever is still open.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "server/app/ShellCommands.h"

class QSystemTrayIcon;
class QTimer;

namespace orvane::ui {
class MessageBoxes;
class NoticePopup;
}  // namespace orvane::ui

namespace orvane::server::desktop {

class AdminMailDialog;
class GuiHandoff;
class PortDialog;
class ServerMenu;
class StatusWindow;

class DesktopShell : public QObject {
    Q_OBJECT

  public:
    static constexpr int kPopupMs = 2000;
    static constexpr int kStatusRefreshMs = 1000;

    // `boxes` is borrowed and must outlive the shell. The shell attaches itself to `gui` and
    // detaches before it goes. `title`: the server's window title.
    DesktopShell(std::shared_ptr<GuiHandoff> gui, ui::MessageBoxes& boxes, const QString& title);
    ~DesktopShell() override;

    // What the server shows (through DesktopShellUi).
    void notify(const QString& text);
    void message(const QString& text, const QString& caption);
    void confirm(const QString& text, const QString& caption, std::function<void(bool)> answer);
    void askAdminMailAccount(std::function<void()> firstSaved);
    void serving(std::shared_ptr<ShellCommands> commands);
    void serverEnded(int exitCode);

    // The operator's commands (the menu's items).
    void showManager();
    void openPortDialog();
    void openAdminMailDialog();
    void showAbout();
    void requestExit();

    // The widgets, for a look from outside. The tray and the status window: exactly one of
    // them is non-null. The dialogs: null while closed.
    QSystemTrayIcon* tray() const { return tray_; }
    StatusWindow* statusWindow() const { return status_; }
    ServerMenu* menu() const { return menu_.get(); }
    ui::NoticePopup* popup() const { return popup_.get(); }
    PortDialog* portDialog() const;
    AdminMailDialog* adminMailDialog() const;

  signals:
    // The server has stopped and nothing is left for the operator to read.
    void finished(int exitCode);

  private:
    void refreshStatus();
    bool saveAdminMail(const AdminMailValues& values);
    void finishIfDone();

    const std::shared_ptr<GuiHandoff> gui_;
    ui::MessageBoxes& boxes_;
    std::shared_ptr<ShellCommands> commands_;  // empty until serving and after the end
    std::function<void()> firstSaved_;         // set while the first run waits for the account
    std::unique_ptr<ServerMenu> menu_;
    std::unique_ptr<ui::NoticePopup> popup_;
    QSystemTrayIcon* tray_ = nullptr;  // child of this
    StatusWindow* status_ = nullptr;   // deleted by the destructor
    QTimer* refresh_ = nullptr;        // child of this
    QPointer<PortDialog> portDialog_;
    QPointer<AdminMailDialog> mailDialog_;
    int openMessages_ = 0;
    bool served_ = false;  // serving() came
    bool ended_ = false;
    bool finishedSent_ = false;
    int exitCode_ = 0;
};

}  // namespace orvane::server::desktop
