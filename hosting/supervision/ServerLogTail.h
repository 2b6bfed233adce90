#pragma once
// Why a hosted server ended: the last line of its newest daily log
// ("Log_OrvaneServer/SITE(SERVER)_NAME_Log_YYYYMMDD.txt" in the data folder), without its time
// stamp. A server writes the reason it cannot serve there before it ends.
//
// Holds nothing; any thread.

#include <filesystem>
#include <string>

namespace orvane::hosting {

// Empty when the server has no log yet.
std::string lastServerLogLine(const std::filesystem::path& dataFolder, const std::string& siteID,
                              const std::string& serverID);

}  // namespace orvane::hosting
