/*
 * Shows or closes the chart manager by posting to its fixed window title, and starts the program
 * when no window took the show message.
 */
#include "ManagerLink.h"

#include <string>

#include "ShellTexts.h"
#include "ShellUi.h"
#include "WindowMessages.h"
#include "common/Paths.h"
#include "common/platform/LocalBus.h"
#include "common/platform/ProcessStart.h"

namespace orvane::server {

void ManagerLink::show() {
    const std::string title(kWindowTitle);
    if (LocalBus::post(title, std::string(kAspManagerShow))) {
        return;
    }
    if (!startProgram(executableFolder() / kProgram, {})) {
        ui_.message(texts::kManagerStartFailed, texts::kManagerCaption);
    }
}

void ManagerLink::close() {
    // The post's result is ignored, so when no manager runs nothing is done.
    LocalBus::post(std::string(kWindowTitle), std::string(kAspManagerExit));
}

}  // namespace orvane::server
