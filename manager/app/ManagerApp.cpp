/*
 * Starts the organisation-chart editor. It parses the options and takes a lock so that one editor
 * runs per site and server identity. It then sets up Qt and builds the chart window with its peer
 * programs, message boxes and information views. Show and exit requests arriving on the local bus
 * reach the window through the bridge. The exit code is 2 for bad options and 1 without a display.
 * It is 0 when a running editor was asked to show itself or start-up stopped early; otherwise it
 * is the event loop's code.
 */
#include "ManagerApp.h"

#include <QApplication>
#include <cstdio>

#include "common/HostAddress.h"
#include "common/Paths.h"
#include "common/platform/BusMessages.h"
#include "common/platform/EditorWindow.h"
#include "common/platform/InstanceLock.h"
#include "common/platform/LocalBus.h"
#include "common/ui/Decoration.h"
#include "common/ui/LocalBusBridge.h"
#include "common/ui/QtMessageBoxes.h"
#include "common/ui/UiMode.h"
#include "manager/app/ManagerInfoViews.h"
#include "manager/app/ManagerOptions.h"
#include "manager/chart/ChartPictures.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/window/ChartWindow.h"

namespace orvane::manager {

int runManager(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<ManagerOptions> options = ManagerOptions::parse(args, error);
    if (!options) {
        std::fprintf(stderr, "Manager: %s\n", error.c_str());
        // Bad options exit with 2, which keeps them apart from 1 for a missing display.
        return 2;
    }
    // Without --server the target keeps LinkTarget's default site and server.
    LinkTarget target;
    if (options->server) {
        target.siteID = options->server->siteID;
        target.serverID = options->server->serverID;
    }
    // One editor per server: a second start for the same server shows the running one.
    const std::string busName = bus::editorWindowFor({target.siteID, target.serverID});
    // The lock is taken before Qt starts, so a second start does no GUI work. It posts a show
    // request to the running editor and exits with 0.
    std::unique_ptr<InstanceLock> lock = InstanceLock::tryAcquire(busName);
    if (!lock) {
        LocalBus::post(busName, std::string(bus::kAspManagerShow));
        return 0;
    }
    // This check comes after the lock, so even a headless second start hands off to the running
    // editor.
    if (ui::chooseUiMode(argc, argv) == ui::UiMode::Headless) {
        std::fprintf(stderr, "Manager: the organisation-chart editor needs a display\n");
        return 1;
    }
    QApplication app(argc, argv);
    ui::Decoration::apply(app);
    QApplication::setWindowIcon(chartIcon(IMAGE_ROOT, IMAGE_ROOT_SELECTED));
    std::unique_ptr<ui::LocalBusBridge> bridge =
        ui::LocalBusBridge::open(QString::fromStdString(busName));
    // When the bridge cannot be opened, the program ends quietly with 0.
    if (!bridge) {
        return 0;
    }

    target.host = hostAddress();
    // An empty host address falls back to loopback.
    if (target.host.empty()) {
        target.host = "127.0.0.1";
    }
    std::vector<std::string> pellmarArgs;
    if (options->hostingPort) {
        target.port = *options->hostingPort;
        // A hosting manager started as a peer gets the same port the editor connects to.
        pellmarArgs = {"--port", std::to_string(target.port)};
    }
    PeerPrograms peers(target.serverWindow(), executableFolder() / "Pellmar", pellmarArgs);

    ui::QtMessageBoxes boxes;
    ManagerInfoViews views({target.siteID, target.serverID}, boxes);
    ChartWindow window(target, peers, boxes, views);
    // The views receive the window as the parent of their dialogs before start(), which
    // ManagerInfoViews requires.
    views.attach(&window);
    QObject::connect(&window, &ChartWindow::finished, &app, [&app](int code) { app.exit(code); });
    QObject::connect(
        bridge.get(), &ui::LocalBusBridge::messageReceived, &window,
        [&window](const QString& message) {
            // Bus messages are compared as exact text, and any other message is ignored.
            if (message == QLatin1String(bus::kAspManagerShow.data(),
                                         qsizetype(bus::kAspManagerShow.size()))) {
                window.showRestored();
            } else if (message == QLatin1String(bus::kAspManagerExit.data(),
                                                qsizetype(bus::kAspManagerExit.size()))) {
                window.exitSequence();
            }
        });
    // A failed start ends with 0 and the window is never shown.
    if (!window.start()) {
        return 0;
    }
    window.show();
    return app.exec();
}

}  // namespace orvane::manager
