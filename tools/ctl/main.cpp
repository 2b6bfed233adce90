// orvane-ctl: the administrator's tool for a messenger server on this machine. See
// ServerControl.h for the verbs; exit codes: 0 done, 1 failed, 2 usage, 3 not running.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "CtlOptions.h"
#include "ServerControl.h"
#include "ServiceUser.h"
#include "common/FileModes.h"

namespace {

std::atomic<bool> interrupted{false};

void onSignal(int) {
    interrupted = true;
}

int usage(const std::string& error) {
    std::fprintf(
        stderr,
        "orvane-ctl: %s\n"
        "usage: orvane-ctl [--server SITE|SERVER] [--json] [--timeout SECONDS] COMMAND\n"
        "  status                   is the server running, its port, users, log\n"
        "  online                   who is logged in\n"
        "  message TEXT             send the operator message (--file FILE: from a file)\n"
        "  reload-chart             reload the organisation chart\n"
        "  reload-settings          re-read the mail account and server information\n"
        "  port N                   listen on port N (closes every connection)\n"
        "  mail-account --email ADDRESS [--mail-server HOST] [--account NAME]\n"
        "               [--password-stdin]\n"
        "                           the administrator mail account\n"
        "  log [-n LINES] [--follow]\n"
        "                           the server's daily log\n"
        "  member add USER --name NAME --group GROUPID [--email E] [--mobile M]\n"
        "             [--position N] [--may-post] [--password-stdin] [--pellmar-port N]\n"
        "  member remove USER [--pellmar-port N]\n"
        "                           a member, through the hosting manager (Pellmar)\n"
        "exit codes: 0 done, 1 failed, 2 usage, 3 the server (or Pellmar) is not running\n",
        error.c_str());
    return orvane::tools::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = orvane::tools::CtlOptions::parse(args, error);
    if (!options) {
        return usage(error);
    }
    if (!orvane::tools::ServiceUser::adopt(error)) {
        std::fprintf(stderr, "orvane-ctl: %s\n", error.c_str());
        return orvane::tools::kExitFailed;
    }
    // As the server's user, with the server's settings: the files it writes are the server's.
    orvane::FileModes::applyAtStart();
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    signal(SIGPIPE, SIG_IGN);
    orvane::tools::ServerControl control(*options);
    orvane::tools::Outcome outcome = control.run(
        std::cin, [](const std::string& line) { std::cout << line << std::endl; },
        [] { return interrupted.load(); });
    if (outcome.exitCode == orvane::tools::kExitUsage && !options->json) {
        return usage(outcome.text);
    }
    if (options->json) {
        if (!outcome.json.empty()) {
            std::cout << outcome.json << std::endl;
        }
    } else if (outcome.exitCode == orvane::tools::kExitOk) {
        std::cout << outcome.text << std::flush;
    } else {
        std::cerr << "orvane-ctl: " << outcome.text << std::endl;
    }
    return outcome.exitCode;
}
