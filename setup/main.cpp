// QuillSetup: registers the messenger server named in its own trailer for the messenger
// client, then downloads and starts the client installer (first server on this computer) or
// starts the installed client again.

#include <cstdio>
#include <string_view>

#include "HeadlessSetupUi.h"
#include "Launcher.h"
#include "common/Paths.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--headless") {
            std::fprintf(stderr, "usage: QuillSetup [--headless]\n");
            return 2;
        }
    }
    orvane::setup::Launcher launcher(orvane::executableFile());
    return orvane::setup::runHeadless(launcher);
}
