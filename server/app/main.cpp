// OrvaneServer [SITE|SERVER] [--headless] [--hosted] [--port N] [--user-count N] [--server-name
// NAME]
#include <iostream>
#include <string>
#include <vector>

#include "common/FileModes.h"
#include "common/ui/UiMode.h"
#include "server/app/ServerApp.h"
#include "server/desktop/DesktopServer.h"

int main(int argc, char** argv) {
    // File modes are applied before anything else runs.
    orvane::FileModes::applyAtStart();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    // On failure parse returns nothing and leaves the reason in error.
    auto options = orvane::server::ServerOptions::parse(args, error);
    if (!options) {
        std::cerr << "OrvaneServer: " << error << "\n";
        // Bad arguments end with exit code 2.
        return 2;
    }
    // Either the headless flag or a headless UI choice picks the console server; otherwise the
    // desktop server runs.
    if (options->headless || orvane::ui::chooseUiMode(argc, argv) == orvane::ui::UiMode::Headless) {
        return orvane::server::ServerApp(*options).run();
    }
    return orvane::server::desktop::DesktopServer::run(*options, argc, argv);
}
