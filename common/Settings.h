#pragma once
// Per-user settings of one application: the INI file
// $XDG_CONFIG_HOME/VeltraSoft/<Application>.ini with [Section] headers and name=value lines.
//
// Several programs share one file (the server, the manager and Dbmend all use "OrvaneServer"),
// so every read looks at the file as it is now and every write is a read-modify-write under an
// exclusive lock on the file, replaced atomically. Safe from any thread. Values are UTF-8 text;
// a backslash, CR or LF inside a value is escaped in the file.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Settings {
  public:
    // application: the file's base name, e.g. "OrvaneServer", "Components".
    explicit Settings(std::string application);

    std::string getString(std::string_view section, std::string_view name,
                          std::string_view fallback = {}) const;
    int getInt(std::string_view section, std::string_view name, int fallback = 0) const;
    std::optional<std::string> find(std::string_view section, std::string_view name) const;
    // A list value ("a; b;c"): its items split at `separator`, trimmed, empty ones left out;
    // nothing when the value is absent (an empty value is an empty list).
    std::optional<std::vector<std::string>> findList(std::string_view section,
                                                     std::string_view name, char separator) const;

    // False when the file cannot be written.
    bool setString(std::string_view section, std::string_view name, std::string_view value);
    bool setInt(std::string_view section, std::string_view name, int value);
    bool remove(std::string_view section, std::string_view name);

    // A protected value (a password): stored sealed by Secrets, returned in plain text. A plain
    // value left by an earlier installation is returned as it is; one that cannot be opened
    // (sealed under another user's key, damaged) yields the fallback.
    std::string getProtected(std::string_view section, std::string_view name,
                             std::string_view fallback = {}) const;
    // Seals the value and writes it. False when it cannot be sealed or written; nothing is then
    // stored in the clear.
    bool setProtected(std::string_view section, std::string_view name, std::string_view plain);

    const std::filesystem::path& path() const { return path_; }

  private:
    using Sections = std::map<std::string, std::map<std::string, std::string>, std::less<>>;
    Sections load() const;
    template <class Change>
    bool update(Change change);

    std::filesystem::path path_;
};

}  // namespace orvane
