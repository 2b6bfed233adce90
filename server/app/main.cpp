// OrvaneServer [SITE|SERVER] [--headless] [--port N] [--user-count N] [--server-name NAME]
#include <iostream>
#include <string>
#include <vector>

#include "server/app/ServerApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = orvane::server::ServerOptions::parse(args, error);
    if (!options) {
        std::cerr << "OrvaneServer: " << error << "\n";
        return 2;
    }
    return orvane::server::ServerApp(*options).run();
}
