// orvane-post: posts a message to a window of the suite's local bus, the way the hosting
// manager and outside scheduling programs talk to a running server. With --alarm it first
// writes the alarm text (in the wire code page) into the shared memory named after the window.
//
// Exit codes: 0 delivered (with --send: handled), 1 no such window or not delivered, 2 usage.
#include <cstdio>
#include <string>
#include <vector>

#include "PostOptions.h"
#include "common/CodePage.h"
#include "common/FileModes.h"
#include "common/platform/LocalBus.h"
#include "common/platform/SharedText.h"

namespace {

int usage(const std::string& error) {
    std::fprintf(stderr,
                 "orvane-post: %s\n"
                 "usage: orvane-post [--alarm TEXT] [--send] TITLE MESSAGE\n"
                 "  TITLE    window title, e.g. \"ambrel_OrvaneServer(veltrasoft)\"\n"
                 "  MESSAGE  message name, e.g. ASP_SERVER_UPDATEGROUPMAP\n"
                 "  --alarm  write TEXT into the shared memory TITLE first\n"
                 "           (for ASP_SERVER_ALARMMESSAGE)\n"
                 "  --send   wait until the window has handled the message\n",
                 error.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::FileModes::applyAtStart();
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = orvane::tools::PostOptions::parse(args, error);
    if (!options) {
        return usage(error);
    }
    // No window, no text: a text left behind would reach a later server unasked for.
    if (!orvane::LocalBus::exists(options->title)) {
        std::fprintf(stderr, "orvane-post: no window \"%s\"\n", options->title.c_str());
        return 1;
    }
    if (options->alarm &&
        !orvane::SharedText::write(options->title, orvane::CodePage::toWire(*options->alarm))) {
        std::fprintf(stderr, "orvane-post: cannot write the shared memory \"%s\"\n",
                     options->title.c_str());
        return 1;
    }
    bool delivered = options->send ? orvane::LocalBus::send(options->title, options->message)
                                   : orvane::LocalBus::post(options->title, options->message);
    if (!delivered) {
        std::fprintf(stderr, "orvane-post: \"%s\" was not delivered to \"%s\"\n",
                     options->message.c_str(), options->title.c_str());
        return 1;
    }
    return 0;
}
