/*
 * Carries out a delayed stop order: writes the users' notice, shows the operator's popup, then
 * hands the timer to DelayedStop.
 */
#include "HostingServices.h"

#include <chrono>

#include "hosting/supervision/DelayedStop.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/HostingUi.h"
#include "hosting/supervision/NoticeBoard.h"

namespace orvane::hosting {

void scheduleDelayedStop(const HostingServices& services, const std::string& siteID, int minutes,
                         bool allSites) {
    // A negative count becomes 0 so notice, popup and timer agree; a failed notice write is
    // reported but the stop is still scheduled.
    minutes = std::max(minutes, 0);
    if (!services.notices.writeNoticeFile(texts::delayedStopNotice(minutes))) {
        services.ui.message(texts::kNoticeFileFailed);
    }
    services.ui.notify(texts::delayedStopPopup(minutes));
    services.delayedStop.schedule(siteID, std::chrono::minutes(minutes), allSites);
}

}  // namespace orvane::hosting
