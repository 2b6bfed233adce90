/*
 * Reaches the editor over the local bus by its window title, and starts it as a program only when
 * no window took the message.
 */
#include "EditorLink.h"

#include <string>
#include <vector>

#include "ShellTexts.h"
#include "ShellUi.h"
#include "common/Paths.h"
#include "common/platform/BusMessages.h"
#include "common/platform/EditorWindow.h"
#include "common/platform/LocalBus.h"
#include "common/platform/ProcessStart.h"

namespace orvane::server {

void EditorLink::show() {
    const std::string title = bus::editorWindowFor(server_);
    if (LocalBus::post(title, std::string(bus::kAspManagerShow))) {
        return;
    }
    std::vector<std::string> args;
    // The default server's editor starts with no arguments; any other server passes its identity
    // as "SITE|SERVER".
    if (!bus::isDefaultServer(server_)) {
        args = {"--server", server_.siteID + "|" + server_.serverID};
    }
    if (!startProgram(executableFolder() / kProgram, args)) {
        ui_.message(texts::kManagerStartFailed, texts::kManagerCaption);
    }
}

void EditorLink::close() {
    if (shared_) {
        return;
    }
    // The post's result is ignored, so when no editor runs nothing else is done.
    LocalBus::post(bus::editorWindowFor(server_), std::string(bus::kAspManagerExit));
}

}  // namespace orvane::server
