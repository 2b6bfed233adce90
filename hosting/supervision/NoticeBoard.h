#pragma once
// Notices for the users of the hosted servers: the text goes into "Brel_AllMsg.txt" in the data
// folder (in the wire code page, no terminator or line end), then ASP_SERVER_ALLMSG tells the
// servers to read it. The file has no lock: the last writer wins. Safe from any thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "hosting/registry/Registry.h"

namespace orvane::hosting {

class NoticeBoard {
  public:
    using LogFn = std::function<void(std::string_view)>;

    NoticeBoard(std::filesystem::path dataFolder, LogFn log);

    std::filesystem::path noticeFile() const { return dataFolder_ / "Brel_AllMsg.txt"; }

    // Replaces the notice file with the UTF-8 text. False when it cannot be written.
    bool writeNoticeFile(std::string_view utf8) const;
    // The same with text already in the wire code page.
    bool writeNoticeFileWire(std::string_view wire) const;

    // ASP_SERVER_ALLMSG to one window, or to every window on the bus.
    void postNotice(const std::optional<std::string>& title = std::nullopt) const;
    // ASP_SERVER_ALLMSG to the running servers among the site's open rows of this machine
    // (only the one server when serverID is not empty). A database error ends the walk.
    void noticeWalk(Registry& registry, const std::string& siteID,
                    const std::string& serverID) const;

  private:
    const std::filesystem::path dataFolder_;
    const LogFn log_;
};

}  // namespace orvane::hosting
