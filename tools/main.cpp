// orvane-client: talks the messenger protocol to a server and prints every packet it receives.
//
//   orvane-client [--host H] [--port N] [--wait MS] [--stay] [COMMAND ...]
//
// Commands come as arguments, or one per line on standard input when none are given (see
// ClientConsole::help()). After the last command the client prints what arrives for --wait ms
// (default 1000), or with --stay until the server closes the connection or SIGINT/SIGTERM.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "common/FileModes.h"
#include "common/NumberText.h"

#include "tools/ClientConsole.h"

namespace {

std::atomic<bool> stopRequested{false};

void onSignal(int) {
    stopRequested = true;
}

int usage() {
    std::cerr << "usage: orvane-client [--host H] [--port N] [--wait MS] [--stay] [COMMAND ...]\n"
              << orvane::tools::ClientConsole::help();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    using orvane::tools::ClientConsole;
    std::string host = "127.0.0.1";
    int port = 9201;
    int waitMs = 1000;
    bool stay = false;
    std::vector<ClientConsole::Words> commands;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--host" && hasValue) {
            host = args[++i];
        } else if (a == "--port" && hasValue && orvane::parseNumber(args[i + 1], 1, 65535, port)) {
            ++i;
        } else if (a == "--wait" && hasValue &&
                   orvane::parseNumber(args[i + 1], 0, 3600000, waitMs)) {
            ++i;
        } else if (a == "--stay") {
            stay = true;
        } else if (ClientConsole::isCommand(a)) {
            commands.push_back({a});
        } else if (!commands.empty() && a.rfind("--", 0) != 0) {
            commands.back().push_back(a);
        } else {
            return usage();
        }
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    orvane::tools::MessengerClient client;
    if (!client.connect(host, static_cast<std::uint16_t>(port))) {
        std::cerr << "orvane-client: cannot connect to " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "connected, greeting " << client.greeting() << std::endl;
    ClientConsole console(client, std::cout);
    bool readInput = commands.empty();
    for (auto& c : commands) {
        console.add(std::move(c));
    }
    bool ok = console.run(readInput, std::chrono::milliseconds(waitMs), stay, stopRequested);
    return ok ? 0 : 1;
}
