#pragma once
// Reading a daily log from outside: its last lines, following what is appended, and finding
// the newest log file of a server that does not run. Lines come without their "\r\n". One
// thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::tools {

class LogTail {
  public:
    // The last `count` whole lines, and in `end` the offset after them.
    static std::vector<std::string> lastLines(const std::filesystem::path& file, std::size_t count,
                                              std::uintmax_t& end);

    // Hands each line appended after `from` to lineOut, until stopped() says so.
    static void follow(const std::filesystem::path& file, std::uintmax_t from,
                       const std::function<void(const std::string&)>& lineOut,
                       const std::function<bool()>& stopped);

    // The newest "<prefix>*" file in the folder.
    static std::optional<std::filesystem::path> newest(const std::filesystem::path& folder,
                                                       const std::string& prefix);
};

}  // namespace orvane::tools
