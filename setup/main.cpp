// QuillSetup: registers the messenger server named in its own trailer for the messenger
// client, then downloads and starts the client installer (first server on this computer) or
// starts the installed client again. A window on the desktop; standard output headless.

#include <QApplication>

#include "HeadlessSetupUi.h"
#include "Launcher.h"
#include "SetupWindow.h"
#include "common/FileModes.h"
#include "common/Paths.h"
#include "common/ui/Decoration.h"
#include "common/ui/QtMessageBoxes.h"
#include "common/ui/UiMode.h"

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--headless") {
            std::fprintf(stderr, "usage: QuillSetup [--headless]\n");
            return 2;
        }
    }
    orvane::setup::Launcher launcher(orvane::executableFile());
    if (orvane::ui::chooseUiMode(argc, argv) == orvane::ui::UiMode::Headless) {
        return orvane::setup::runHeadless(launcher);
    }
    QApplication app(argc, argv);
    orvane::ui::Decoration::apply(app);
    orvane::ui::QtMessageBoxes boxes;
    orvane::setup::SetupWindow window(launcher, boxes);
    QObject::connect(&window, &orvane::setup::SetupWindow::finished, &app, &QApplication::quit);
    window.show();
    window.start();
    app.exec();
    return window.exitCode();
}
