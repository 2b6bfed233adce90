/*
 * Writes a server's entry into the client's settings and reads back the entry count and where the
 * client program lives.
 */
#include "ClientSettings.h"

namespace orvane::setup {
namespace {

constexpr const char* kEntries = "OrvaneServer";

}  // namespace

bool ClientSettings::registerServer(const InstallTrailer& t) {
    int count = serverCount();
    bool listed = false;
    // Stops at the first OrvaneEntryN equal to the trailer's name.
    for (int i = 0; i < count && !listed; ++i) {
        listed = settings_.getString(kEntries, "OrvaneEntry" + std::to_string(i)) == t.serverName;
    }
    bool ok = true;
    if (!listed) {
        // The name is written before TotalCnt is raised, and && skips the count when that write
        // fails. Example: TotalCnt 2 and a new name C give OrvaneEntry2=C and TotalCnt 3.
        ok = settings_.setString(kEntries, "OrvaneEntry" + std::to_string(count), t.serverName) &&
             settings_.setInt(kEntries, "TotalCnt", count + 1);
    }
    // Runs for an already listed server too, so its values are rewritten each time.
    std::string section = std::string(kEntries) + "\\" + t.serverName;
    return ok && settings_.setInt(section, "bCheck", 1) &&
           settings_.setString(section, "ServerName", t.serverName) &&
           settings_.setString(section, "IPAddress", t.ipAddress) &&
           settings_.setString(section, "Port", t.port) &&
           settings_.setString(section, "UserID", t.userID) &&
           settings_.setProtected(section, "Password", t.password);
}

int ClientSettings::serverCount() const {
    return settings_.getInt(kEntries, "TotalCnt", 0);
}

std::filesystem::path ClientSettings::clientProgram() const {
    std::string skin = settings_.getString("Option\\GetFile", "SkinPath");
    // The first "Skin" is used: "/opt/Quill/Skin/x" gives "/opt/Quill/QuillMsg".
    std::size_t at = skin.find("Skin");
    return (at == std::string::npos ? std::string() : skin.substr(0, at)) + "QuillMsg";
}

}  // namespace orvane::setup
