#include "PellmarDesktopShell.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <atomic>
#include <thread>

#include "common/ui/NoticeQueue.h"
#include "common/ui/QtMessageBoxes.h"
#include "hosting/channel/HostingServices.h"
#include "hosting/window/Icons.h"
#include "hosting/window/PellmarWindow.h"
#include "hosting/window/QtHostingUi.h"

namespace orvane::hosting::window {

namespace {

class DesktopShell final : public QObject, public PellmarShell {
  public:
    explicit DesktopShell(LogFn log)
        : log_(std::move(log)),
          screenNotices_(new ui::NoticeQueue(PellmarWindow::kNoticeMs, nullptr, this)),
          ui_(this, {[this](const QString& t) { notify(t); },
                     [this](const QString& t) { boxes_.warning(QStringLiteral("Pellmar"), t); },
                     [this](const QString& t, std::function<void(bool)> answer) {
                         answer(boxes_.question(QStringLiteral("Pellmar"), t) ==
                                ui::MessageBoxes::Answer::Yes);
                     },
                     [this] { showManager(); }}) {}

    ~DesktopShell() override { closeEverything(); }

    HostingUi& ui() override { return ui_; }

    StopSignal::Stop run(const HostingServices& services, StopSignal& stop, bool) override {
        services_ = &services;
        stop_ = &stop;
        QApplication::setQuitOnLastWindowClosed(false);
        StopSignal::Stop result;
        std::atomic<bool> ended{false};
        std::thread waiter([&] {
            result = stop.wait();
            ended = true;
            // exit(), not quit(): quit() first asks the windows to close, and the manager
            // window answers its close box by asking to end the program.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        makeTray();
        // With a display the window opens at once; --show asks for no more than that.
        showManager();
        // A stop that came while something here ran a loop of its own (a message box) has
        // ended that loop already and would not end the next one.
        if (!ended) {
            QApplication::exec();
        }
        // The loop can only have ended through the waiter; should anything else end it, the
        // waiter is released the same way.
        stop.request(0);
        waiter.join();
        closeEverything();
        return result;
    }

  private:
    void makeTray() {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            return;
        }
        trayMenu_ = std::make_unique<QMenu>();
        trayMenu_->addAction(QStringLiteral("정보 보기"), this, [this] { showManager(); });
        trayMenu_->addSeparator();
        trayMenu_->addAction(QStringLiteral("종       료(&X)"), this,
                             [this] { stop_->request(0); });
        tray_ = std::make_unique<QSystemTrayIcon>(icon(IconKind::Application));
        tray_->setToolTip(QStringLiteral("Pellmar"));
        tray_->setContextMenu(trayMenu_.get());
        connect(
            tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    showManager();
                }
            });
        tray_->show();
    }

    void showManager() {
        if (services_ == nullptr) {
            return;  // asked for before the program runs: it opens the window when it does
        }
        if (!window_) {
            window_ = new PellmarWindow(*services_, boxes_, {});
            connect(window_, &PellmarWindow::exitRequested, this, [this] { stop_->request(0); });
            // Hidden, not destroyed: a delayed stop chosen in the window keeps its time.
            connect(window_, &PellmarWindow::closeRequested, window_, &QWidget::hide);
        } else {
            window_->refresh();
        }
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
        log_("The Pellmar window is shown");
    }

    void notify(const QString& text) {
        log_(text.toStdString());
        if (window_ && window_->isVisible()) {
            window_->notices().post(text);
        } else {
            screenNotices_->post(text);
        }
    }

    void closeEverything() {
        tray_.reset();
        trayMenu_.reset();
        delete window_.data();
    }

    const LogFn log_;
    ui::QtMessageBoxes boxes_;
    ui::NoticeQueue* screenNotices_;  // owned as a child
    QtHostingUi ui_;
    const HostingServices* services_ = nullptr;  // valid while run() runs
    StopSignal* stop_ = nullptr;                 // valid while run() runs
    QPointer<PellmarWindow> window_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace

std::unique_ptr<PellmarShell> makePellmarDesktopShell(PellmarShell::LogFn log) {
    return std::make_unique<DesktopShell>(std::move(log));
}

}  // namespace orvane::hosting::window
