/*
 * Reads the arguments from left to right into PellmarOptions: the flags may repeat, --port takes
 * the next argument as a number from 1 to 65535, and the first unknown or bad argument ends the
 * parse with its reason in error.
 */
#include "PellmarOptions.h"

#include "common/NumberText.h"

namespace orvane::hosting {

std::optional<PellmarOptions> PellmarOptions::parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    PellmarOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--show") {
            o.show = true;
        } else if (a == "--port") {
            if (i + 1 >= args.size() || !parseNumber(args[i + 1], 1, 65535, o.port)) {
                error = "--port needs a port number (1-65535)";
                return std::nullopt;
            }
            ++i;
        } else {
            error = "unknown option " + a + " (usage: Pellmar [--headless] [--port N] [--show])";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace orvane::hosting
