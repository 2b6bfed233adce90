/*
 * Registers the mail component and records the SMS sender once per user, each guarded by its
 * [DeskTop] flag, and reports the first failure to the log and the operator.
 */
#include "ComponentRegistration.h"

#include <string>

#include "ShellTexts.h"
#include "ShellUi.h"
#include "common/ComponentFactory.h"
#include "common/DailyLog.h"
#include "common/Paths.h"
#include "common/Settings.h"

namespace orvane::server {

bool ComponentRegistration::run(Settings& settings, ShellUi& ui, DailyLog& log) {
    if (settings.getInt("DeskTop", "bServerInfo1") == 0) {
        std::string error = registerComponentLibrary(executableFolder() / kMailLibrary);
        // The flag is written only after the library has registered, so a failed registration is
        // tried again at the next start.
        if (error.empty() && !settings.setInt("DeskTop", "bServerInfo1", 1)) {
            error = "cannot write " + settings.path().string();
        }
        if (!error.empty()) {
            log.write(error);
            ui.message(texts::kMailComponentFailed);
            return false;
        }
    }
    if (settings.getInt("DeskTop", "bServerInfo2") == 0) {
        if (!settings.setInt("DeskTop", "bServerInfo2", 1)) {
            log.write("cannot write " + settings.path().string());
            ui.message(texts::kSmsComponentFailed);
            return false;
        }
    }
    return true;
}

}  // namespace orvane::server
