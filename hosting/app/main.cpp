// Pellmar [--headless] [--port N] [--show]
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "common/FileModes.h"
#include "common/ui/Decoration.h"
#include "common/ui/UiMode.h"
#include "hosting/app/PellmarApp.h"
#include "hosting/window/PellmarDesktopShell.h"

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = orvane::hosting::PellmarOptions::parse(args, error);
    if (!options) {
        std::cerr << "Pellmar: " << error << "\n";
        return 2;
    }
    if (orvane::ui::chooseUiMode(argc, argv) == orvane::ui::UiMode::Headless) {
        return orvane::hosting::PellmarApp(*options).run();
    }
    // The program object first: it blocks the stop signals before Qt starts any thread.
    orvane::hosting::PellmarApp app(*options, orvane::hosting::window::makePellmarDesktopShell);
    QApplication qt(argc, argv);
    orvane::ui::Decoration::apply(qt);
    return app.run();
}
