/*
 * Picks a server's newest log by modification time, among the files whose names start with its
 * site and server identity and contain "_Log_". It returns the last non-empty line of that file's
 * final 4096 bytes, with a leading bracketed time stamp removed.
 */
#include "ServerLogTail.h"

#include <fstream>

namespace orvane::hosting {
namespace {

constexpr std::streamoff kTailBytes = 4096;

std::filesystem::path newestLog(const std::filesystem::path& folder, const std::string& prefix) {
    std::filesystem::path newest;
    std::filesystem::file_time_type newestTime{};
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.find("_Log_") == std::string::npos) {
            continue;
        }
        std::filesystem::file_time_type t = entry.last_write_time(ec);
        // Entries whose time cannot be read are skipped rather than ending the search.
        if (!ec && (newest.empty() || t > newestTime)) {
            newest = entry.path();
            newestTime = t;
        }
    }
    return newest;
}

}  // namespace

std::string lastServerLogLine(const std::filesystem::path& dataFolder, const std::string& siteID,
                              const std::string& serverID) {
    std::filesystem::path file =
        newestLog(dataFolder / "Log_OrvaneServer", siteID + "(" + serverID + ")_");
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        return {};
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // Only the last 4096 bytes are read, so a final line longer than that comes back cut at its
    // start.
    in.seekg(std::max<std::streamoff>(0, size - kTailBytes));
    std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) {
        tail.pop_back();
    }
    // With no line break left, find_last_of gives npos and adding one wraps to zero, so the whole
    // tail is the line.
    std::string line = tail.substr(tail.find_last_of('\n') + 1);
    // "[hh:mm:ss] " in front of every line.
    if (line.size() >= 11 && line[0] == '[' && line[9] == ']') {
        line.erase(0, 11);
    }
    return line;
}

}  // namespace orvane::hosting
