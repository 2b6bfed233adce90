// pellmar-ctl [--host H] [--port N] [--json] [--timeout MS] VERB [ARGS...]
#include <iostream>
#include <string>
#include <vector>

#include "common/FileModes.h"
#include "common/NumberText.h"
#include "hosting/ctl/CtlCommand.h"

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    using orvane::parseNumber;
    orvane::hosting::CtlTarget target;
    std::vector<std::string> words;
    int i = 1;
    // Reads options only up to the first word that is not one; that word starts the verb, and it
    // and every word after it, options included, go to runCtlCommand.
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // A value-taking option given last, with no value, is not consumed: it falls to the else
        // branch and becomes the verb.
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::cout << orvane::hosting::ctlUsage();
            return 0;
        }
        if (a == "--json") {
            target.json = true;
        } else if (a == "--host" && hasValue) {
            target.host = argv[++i];
        } else if (a == "--port" && hasValue) {
            // Port 0 or anything past 65535 ends the run with exit code 2, the usage code.
            if (!parseNumber(argv[++i], 1, 65535, target.port)) {
                std::cerr << "pellmar-ctl: --port needs a port number\n";
                return 2;
            }
        } else if (a == "--timeout" && hasValue) {
            long ms = 0;
            // Accepts 1 ms up to one hour; for example, --timeout 500 waits half a second.
            if (!parseNumber(argv[++i], 1, 3600000, ms)) {
                std::cerr << "pellmar-ctl: --timeout needs milliseconds\n";
                return 2;
            }
            target.timeout = std::chrono::milliseconds(ms);
        } else {
            break;
        }
    }
    words.assign(argv + i, argv + argc);
    return orvane::hosting::runCtlCommand(target, words, std::cout, std::cerr);
}
