#include "EditorLink.h"

#include <string>

#include "ShellTexts.h"
#include "ShellUi.h"
#include "common/Paths.h"
#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "common/platform/ProcessStart.h"

namespace orvane::server {

void EditorLink::show() {
    const std::string title(kWindowTitle);
    if (LocalBus::post(title, std::string(bus::kAspManagerShow))) {
        return;
    }
    if (!startProgram(executableFolder() / kProgram, {})) {
        ui_.message(texts::kManagerStartFailed, texts::kManagerCaption);
    }
}

void EditorLink::close() {
    LocalBus::post(std::string(kWindowTitle), std::string(bus::kAspManagerExit));
}

}  // namespace orvane::server
