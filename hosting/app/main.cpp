// Pellmar [--headless] [--port N] [--show]
#include <iostream>
#include <string>
#include <vector>

#include "hosting/app/PellmarApp.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = orvane::hosting::PellmarOptions::parse(args, error);
    if (!options) {
        std::cerr << "Pellmar: " << error << "\n";
        return 2;
    }
    return orvane::hosting::PellmarApp(*options).run();
}
