/*
 * Runs the ServerApp on a worker thread while the calling thread runs the Qt event loop. The shell
 * UI that the ServerApp builds shares a GuiHandoff with the DesktopShell, and the worker posts its
 * exit code through it. appMutex_ guards app_: either the destructor stops it, or the worker
 * destroys it once run returns.
 */
#include "DesktopServer.h"

#include <QApplication>

#include "DesktopShell.h"
#include "DesktopShellUi.h"
#include "GuiHandoff.h"
#include "common/ui/Decoration.h"
#include "common/ui/QtMessageBoxes.h"

namespace orvane::server::desktop {

DesktopServer::DesktopServer(ServerOptions options)
    : gui_(std::make_shared<GuiHandoff>()),
      title_(QString::fromStdString(options.windowTitle())),
      app_(std::make_unique<ServerApp>(std::move(options),
                                       [gui = gui_](DailyLog& log, const std::filesystem::path&) {
                                           return std::make_unique<DesktopShellUi>(log, gui);
                                       })) {}

DesktopServer::~DesktopServer() {
    // requestStop is called only while the worker still holds app_; once app_ has been moved out,
    // the server has already ended.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(appMutex_);
            if (app_) {
                app_->requestStop(0);
            }
        }
        thread_.join();
    }
    shell_.reset();
}

DesktopShell& DesktopServer::makeShell(ui::MessageBoxes& boxes) {
    shell_ = std::make_unique<DesktopShell>(gui_, boxes, title_);
    return *shell_;
}

void DesktopServer::start() {
    thread_ = std::thread([this] {
        ServerApp* app = nullptr;
        {
            std::lock_guard lock(appMutex_);
            app = app_.get();
        }
        int code = app->run();
        // app_ is moved out under the lock and destroyed outside it, so the destructor sees null
        // rather than an app being destroyed.
        std::unique_ptr<ServerApp> ended;
        {
            std::lock_guard lock(appMutex_);
            ended = std::move(app_);
        }
        ended.reset();
        gui_->post([code](DesktopShell& shell) { shell.serverEnded(code); });
    });
}

int DesktopServer::run(ServerOptions options, int& argc, char** argv) {
    auto server = std::make_unique<DesktopServer>(std::move(options));
    QApplication app(argc, argv);
    // Closing windows does not end the loop; only the shell's finished signal does, with its code.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::Decoration::apply(app);
    ui::QtMessageBoxes boxes;
    // The shell is made before the worker starts, so it exists before serverEnded can be posted to
    // it.
    DesktopShell& shell = server->makeShell(boxes);
    QObject::connect(&shell, &DesktopShell::finished, &app,
                     [](int code) { QCoreApplication::exit(code); });
    server->start();
    int code = QApplication::exec();
    server.reset();  // the shell's widgets go before the application object
    return code;
}

}  // namespace orvane::server::desktop
