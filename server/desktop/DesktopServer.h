#pragma once
// The messenger server with its desktop shell: the server (ServerApp) runs on a thread of its
// own, exactly as it runs headless, while the GUI thread runs the Qt event loop with the
// shell. They meet only through ShellUi (server to shell, never waiting) and ShellCommands
// (shell to server, never waiting).
//
// Construct it on the main thread before the QApplication: the server then blocks the stop
// signals before Qt starts threads of its own, so SIGTERM and SIGINT still end the server in
// order. Destroy it before the QApplication: the shell's widgets go with it. Destroying it
// while the server still runs stops the server and waits for it.
//
// The server's thread destroys the server once it has stopped, so every connection and the
// listener are closed before the shell hears of the end.

#include <QString>
#include <memory>
#include <mutex>
#include <thread>

#include "server/app/ServerApp.h"
#include "server/app/ServerOptions.h"

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::server::desktop {

class DesktopShell;
class GuiHandoff;

class DesktopServer {
  public:
    explicit DesktopServer(ServerOptions options);
    ~DesktopServer();
    DesktopServer(const DesktopServer&) = delete;
    DesktopServer& operator=(const DesktopServer&) = delete;

    // GUI thread, once the QApplication exists: makes the shell, which shows its boxes through
    // `boxes` (borrowed; must outlive this).
    DesktopShell& makeShell(ui::MessageBoxes& boxes);
    // Starts the server on its thread; the shell hears of its end (DesktopShell::finished).
    void start();

    DesktopShell* shell() const { return shell_.get(); }

    // The program: the server, the application object, the shell, the event loop until the
    // server has ended and the operator has read what it had to say. The exit code.
    static int run(ServerOptions options, int& argc, char** argv);

  private:
    const std::shared_ptr<GuiHandoff> gui_;
    const QString title_;
    std::mutex appMutex_;
    std::unique_ptr<ServerApp> app_;  // guarded by appMutex_; null once the server has ended
    std::unique_ptr<DesktopShell> shell_;
    std::thread thread_;
};

}  // namespace orvane::server::desktop
