/*
 * Writes notice text to one file in the data folder, then tells hosted server windows on the local
 * bus to read it. The target is one window, every window on the bus, or the running servers a
 * registry query returns. Writing and posting are separate calls, so a caller writes the file
 * first and posts afterwards. A post alone makes servers reread whatever the file last held.
 */
#include "NoticeBoard.h"

#include <fstream>

#include "common/CodePage.h"
#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"
#include "hosting/supervision/HostedServerControl.h"

namespace orvane::hosting {

NoticeBoard::NoticeBoard(std::filesystem::path dataFolder, LogFn log)
    : dataFolder_(std::move(dataFolder)), log_(std::move(log)) {}

bool NoticeBoard::writeNoticeFile(std::string_view utf8) const {
    return writeNoticeFileWire(CodePage::toWire(utf8));
}

bool NoticeBoard::writeNoticeFileWire(std::string_view wire) const {
    // Truncating empties any existing file first, so a shorter notice keeps no tail of the
    // previous one.
    std::ofstream out(noticeFile(), std::ios::binary | std::ios::trunc);
    out.write(wire.data(), static_cast<std::streamsize>(wire.size()));
    out.close();
    // The stream state after close reflects a failed open, write or close alike.
    return static_cast<bool>(out);
}

void NoticeBoard::postNotice(const std::optional<std::string>& title) const {
    const std::string message(bus::kAspServerAllMsg);
    if (title) {
        LocalBus::post(*title, message);
        return;
    }
    for (const std::string& t : LocalBus::titles()) {
        LocalBus::post(t, message);
    }
}

void NoticeBoard::noticeWalk(Registry& registry, const std::string& siteID,
                             const std::string& serverID) const {
    auto rows = registry.noticeTargets(siteID, serverID);
    if (!rows) {
        return;
    }
    for (const ServerRecord& r : *rows) {
        std::string title = serverWindowTitle(r.siteID, r.serverID);
        // Rows whose window is not on the bus are skipped, so stopped servers get no post.
        if (LocalBus::exists(title)) {
            LocalBus::post(title, std::string(bus::kAspServerAllMsg));
        }
    }
}

}  // namespace orvane::hosting
