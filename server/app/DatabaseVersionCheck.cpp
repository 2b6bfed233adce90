/*
 * Compares the stored layout version with the current one and hands a mismatch to Dbmend.
 */
#include "DatabaseVersionCheck.h"

#include "ShellTexts.h"
#include "ShellUi.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "common/platform/ProcessStart.h"

namespace orvane::server {

DatabaseVersionCheck::Result DatabaseVersionCheck::run(Settings& settings, ShellUi& ui) {
    if (settings.getString("DeskTop", "Version") != kCurrentLayout) {
        if (startProgram(executableFolder() / kConverter, {})) {
            return Result::HandedOver;
        }
        ui.message(texts::kDbmendStartFailed);
    }
    // Also reached when Dbmend could not start, so the next start does not try Dbmend again.
    settings.setString("DeskTop", "Version", kCurrentLayout);
    return Result::Current;
}

}  // namespace orvane::server
