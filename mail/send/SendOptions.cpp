/*
 * Turns the ketmail-send command line into SendOptions. A table maps each value-taking flag to the
 * field it fills, and the first problem found is reported through `error`. Seeing --register or
 * --unregister skips the check for required message flags.
 */
#include "SendOptions.h"

#include <map>
#include <string_view>

namespace ketmail {

const char* SendOptions::usage() {
    return "usage: ketmail-send --server HOST[:PORT] [--user NAME] --from-name NAME --from ADDR\n"
           "                    --to-name NAME --to ADDR --subject TEXT --body FILE\n"
           "                    [--attach FILE]... [--require-tls]\n"
           "       ketmail-send --register | --unregister\n"
           "The password is taken from KETMAIL_PASSWORD, or asked for on the terminal.\n";
}

std::optional<SendOptions> SendOptions::parse(int argc, char** argv, std::string& error) {
    SendOptions options;
    // Maps each flag to the member it fills. The required-flag check at the end reads the values
    // back through these same pointers.
    const std::map<std::string_view, std::string*> values = {
        {"--server", &options.server},      {"--user", &options.user},
        {"--from-name", &options.fromName}, {"--from", &options.fromAddr},
        {"--to-name", &options.toName},     {"--to", &options.toAddr},
        {"--subject", &options.subject},    {"--body", &options.bodyFile},
    };
    bool sawAction = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--require-tls") {
            options.requireTls = true;
        } else if (arg == "--register" || arg == "--unregister") {
            options.action = arg == "--register" ? Action::Register : Action::Unregister;
            sawAction = true;
        } else if (arg == "--password") {
            error = "the password is never given on the command line; set KETMAIL_PASSWORD";
            return std::nullopt;
        } else if (auto it = values.find(arg); it != values.end() || arg == "--attach") {
            // A value-taking flag in the last position has nothing after it and is an error, for
            // example "--to" given last.
            if (i + 1 >= argc) {
                error = "missing value after " + std::string(arg);
                return std::nullopt;
            }
            if (arg == "--attach") {
                options.attachments.emplace_back(argv[++i]);
            } else {
                *it->second = argv[++i];
            }
        } else {
            error = "unknown argument " + std::string(arg);
            return std::nullopt;
        }
    }
    // Register and unregister need no message fields. Whichever of the two flags comes last
    // decides the action.
    if (sawAction) {
        return options;
    }
    // --user, --from-name and --to-name may stay empty. A required flag given an empty string
    // counts as missing.
    for (const char* required : {"--server", "--from", "--to", "--subject", "--body"}) {
        if (values.at(required)->empty()) {
            error = std::string("missing ") + required;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace ketmail
