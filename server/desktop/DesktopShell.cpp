/*
 * Runs the shell on the GUI thread. The constructor picks a tray icon or, without a system tray, a
 * status window, and routes the menu's signals to the operator commands. Those commands act only
 * through the ShellCommands that serving() hands over. Calls from the server arrive through
 * GuiHandoff once the constructor has attached the shell. serverEnded() drops the commands and
 * closes the dialogs, and finishIfDone() emits finished() exactly once: at once for a server that
 * served, or after the last open message box for one that never did.
 */
#include "DesktopShell.h"

#include <QSystemTrayIcon>
#include <QTimer>

#include "AdminMailDialog.h"
#include "GuiHandoff.h"
#include "PortDialog.h"
#include "ServerIcon.h"
#include "ServerMenu.h"
#include "StatusWindow.h"
#include "common/ui/DialogPlacement.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/NoticePopup.h"
#include "server/app/ShellTexts.h"

namespace orvane::server::desktop {
namespace {

using ui::MessageBoxes;

QString qt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Boxes without a caption of their own carry the program's name.
const QString kProgramCaption = QStringLiteral("OrvaneServer");

}  // namespace

DesktopShell::DesktopShell(std::shared_ptr<GuiHandoff> gui, ui::MessageBoxes& boxes,
                           const QString& title)
    : gui_(std::move(gui)),
      boxes_(boxes),
      menu_(std::make_unique<ServerMenu>()),
      popup_(std::make_unique<ui::NoticePopup>(kPopupMs)),
      refresh_(new QTimer(this)) {
    connect(menu_.get(), &ServerMenu::showManagerChosen, this, &DesktopShell::showManager);
    connect(menu_.get(), &ServerMenu::portChosen, this, &DesktopShell::openPortDialog);
    connect(menu_.get(), &ServerMenu::adminMailChosen, this, &DesktopShell::openAdminMailDialog);
    connect(menu_.get(), &ServerMenu::aboutChosen, this, &DesktopShell::showAbout);
    connect(menu_.get(), &ServerMenu::exitChosen, this, &DesktopShell::requestExit);

    // Exactly one of tray_ and status_ is set here and neither changes later; with a tray, status_
    // stays null, so dialogs parented to it open as top-level windows.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(serverIcon(), this);
        tray_->setToolTip(qt(texts::kToolTip));
        tray_->setContextMenu(menu_.get());
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        showManager();
                    }
                });
        tray_->show();
    } else {
        // The status window has no QObject parent, so the destructor deletes it; its close is
        // turned into an exit request.
        status_ = new StatusWindow(title, *menu_);
        status_->setWindowIcon(serverIcon());
        connect(status_, &StatusWindow::closeRequested, this, &DesktopShell::requestExit);
        status_->show();
    }
    // Only set up here; serving() starts it, so no refresh runs before there are commands to ask.
    refresh_->setInterval(kStatusRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &DesktopShell::refreshStatus);
    gui_->attach(this);
}

DesktopShell::~DesktopShell() {
    // Detaching first, under GuiHandoff's lock, keeps new calls from being queued while the shell
    // is torn down. A dialog that already closed has deleted itself and left its QPointer null,
    // and deleting null does nothing.
    gui_->attach(nullptr);
    delete portDialog_.data();
    delete mailDialog_.data();
    delete status_;
}

PortDialog* DesktopShell::portDialog() const {
    return portDialog_.data();
}

AdminMailDialog* DesktopShell::adminMailDialog() const {
    return mailDialog_.data();
}

void DesktopShell::notify(const QString& text) {
    popup_->showMessage(text);
    if (status_ != nullptr) {
        status_->showNotice(text);
    }
}

void DesktopShell::message(const QString& text, const QString& caption) {
    // The count holds back finished(): if serverEnded() ran before this box closed and the server
    // never served, the finishIfDone() call below sends it.
    ++openMessages_;
    boxes_.warning(caption.isEmpty() ? kProgramCaption : caption, text);
    --openMessages_;
    finishIfDone();
}

void DesktopShell::confirm(const QString& text, const QString& caption,
                           std::function<void(bool)> answer) {
    // After the end nobody can act on a yes, so the answer is no without asking.
    if (ended_) {
        answer(false);
        return;
    }
    answer(boxes_.question(caption, text) == MessageBoxes::Answer::Yes);
}

void DesktopShell::askAdminMailAccount(std::function<void()> firstSaved) {
    // The callback waits here until the first successful save; the dialog itself opens only while
    // commands are present.
    firstSaved_ = std::move(firstSaved);
    openAdminMailDialog();
}

void DesktopShell::serving(std::shared_ptr<ShellCommands> commands) {
    // A late serving() after the end is ignored, so commands_ stays empty and the menu commands
    // stay no-ops.
    if (ended_) {
        return;
    }
    commands_ = std::move(commands);
    served_ = true;
    refreshStatus();
    refresh_->start();
}

void DesktopShell::serverEnded(int exitCode) {
    ended_ = true;
    exitCode_ = exitCode;
    // From here every menu command and dialog callback does nothing, since each checks commands_
    // first.
    commands_.reset();
    refresh_->stop();
    delete portDialog_.data();
    delete mailDialog_.data();
    if (tray_ != nullptr) {
        tray_->hide();
    }
    if (status_ != nullptr) {
        status_->showStatus({});
    }
    finishIfDone();
}

void DesktopShell::showManager() {
    if (commands_) {
        commands_->showManager();
    }
}

void DesktopShell::openPortDialog() {
    if (!commands_) {
        return;
    }
    // A visible dialog is raised instead of opening a second; a closed one deleted itself
    // (WA_DeleteOnClose) and nulled the QPointer.
    if (portDialog_ && portDialog_->isVisible()) {
        portDialog_->raise();
        portDialog_->activateWindow();
        return;
    }
    portDialog_ = new PortDialog(commands_->status().port, status_);
    portDialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(portDialog_, &PortDialog::portChosen, this, [this](int port) {
        if (commands_) {
            // The spin box range 1 to 65535 keeps the value within std::uint16_t.
            commands_->changePort(static_cast<std::uint16_t>(port));
        }
    });
    ui::placeInFront(portDialog_, status_);
    portDialog_->show();
}

void DesktopShell::openAdminMailDialog() {
    if (!commands_) {
        return;
    }
    if (mailDialog_ && mailDialog_->isVisible()) {
        mailDialog_->raise();
        mailDialog_->activateWindow();
        return;
    }
    mailDialog_ = new AdminMailDialog(
        commands_->adminMailAccount(),
        [this](const AdminMailValues& values) { return saveAdminMail(values); }, status_);
    mailDialog_->setAttribute(Qt::WA_DeleteOnClose);
    mailDialog_->setWindowIcon(serverIcon());
    ui::placeInFront(mailDialog_, status_);
    mailDialog_->show();
}

bool DesktopShell::saveAdminMail(const AdminMailValues& values) {
    if (!commands_) {
        return false;
    }
    bool firstRun = false;
    // Invalid address and write failure show a box and return false, so nothing counts as saved;
    // only Saved goes on.
    switch (commands_->saveAdminMailAccount(values, &firstRun)) {
        case AdminMailAccount::SaveResult::InvalidAddress:
            boxes_.warning(kProgramCaption, qt(AdminMailAccount::kInvalidAddressText));
            return false;
        case AdminMailAccount::SaveResult::WriteFailed:
            boxes_.error(kProgramCaption, QStringLiteral("설정 파일에 저장하지 못했습니다."));
            return false;
        case AdminMailAccount::SaveResult::Saved:
            break;
    }
    if (firstRun) {
        // The first save ends the first run: the manager comes up once, now.
        std::function<void()> first = std::move(firstSaved_);
        firstSaved_ = nullptr;
        if (first) {
            first();
        } else {
            commands_->showManager();
        }
    }
    return true;
}

void DesktopShell::showAbout() {
    boxes_.information(qt(texts::kAboutCaption), qt(texts::kAboutText));
}

void DesktopShell::requestExit() {
    if (commands_) {
        commands_->requestExit();
    }
}

void DesktopShell::refreshStatus() {
    if (status_ != nullptr && commands_) {
        status_->showStatus(commands_->status());
    }
}

void DesktopShell::finishIfDone() {
    // Example: a failed start with one box open has served_ false and openMessages_ 1, so nothing
    // is emitted; once the box closes the count is 0 and finished() goes out. finishedSent_ stops
    // a second emission.
    if (ended_ && (served_ || openMessages_ == 0) && !finishedSent_) {
        finishedSent_ = true;
        emit finished(exitCode_);
    }
}

}  // namespace orvane::server::desktop
