/*
 * Keeps one application's settings in an INI-style text file that is read whole on every access.
 * load() parses the file into a sorted map of sections, each mapping names to values. update()
 * takes an exclusive flock on a sibling ".lock" file, reloads the file, applies a change, writes
 * the whole map to a ".tmp" file and renames it over the original. The protected getters and
 * setters pass values through Secrets before storing them and after reading them. Comment lines,
 * blank lines and the original order of keys do not survive a write.
 */
#include "Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "Paths.h"
#include "Secrets.h"

namespace orvane {
namespace {

// Keeps each value on one line of the file: a backslash is doubled, and LF and CR become \n and
// \r. For example, a\b followed by a newline is written as a\\b\n.
std::string escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reverses escape(): a backslash followed by n gives LF, by r gives CR, and by any other character
// gives that character. A lone backslash at the very end is kept as it is.
std::string unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char n = value[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Strips spaces and tabs at both ends, and CR only at the end, so lines written with CRLF endings
// parse like LF ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Holds an exclusive flock on a companion lock file while a write is in progress.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

}  // namespace

Settings::Settings(std::string application)
    : path_(configFolder() / "VeltraSoft" / (application + ".ini")) {}

Settings::Sections Settings::load() const {
    Sections sections;
    // A missing or unreadable file yields no lines, so every lookup falls back to its default.
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    // Lines before any header go into the section named "", which is written back as "[]" and read
    // again as "".
    std::string current;
    while (std::getline(in, line)) {
        std::string_view view = trim(line);
        if (view.empty() || view.front() == ';' || view.front() == '#') {
            continue;
        }
        if (view.front() == '[' && view.back() == ']') {
            current = std::string(view.substr(1, view.size() - 2));
            continue;
        }
        // The line is split at the first '=', so a name cannot contain '=' but a value can. If a
        // name appears twice, the later line wins.
        std::size_t eq = view.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        sections[current][std::string(trim(view.substr(0, eq)))] =
            unescape(trim(view.substr(eq + 1)));
    }
    return sections;
}

template <class Change>
bool Settings::update(Change change) {
    std::error_code ec;
    // A failure to create the folder is ignored here; it shows up as a failed lock or a failed
    // write.
    std::filesystem::create_directories(path_.parent_path(), ec);
    // The lock is held until the function returns, which is after the rename.
    FileLock lock(path_.string() + ".lock");
    if (!lock.held()) {
        return false;
    }
    // Reloading under the lock picks up writes made by other programs since this one last read the
    // file.
    Sections sections = load();
    change(sections);
    std::ostringstream text;
    for (const auto& [section, values] : sections) {
        text << '[' << section << "]\n";
        for (const auto& [name, value] : values) {
            text << name << '=' << escape(value) << '\n';
        }
        text << '\n';
    }
    std::filesystem::path temp = path_.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) {
            // A failed write leaves the original file untouched.
            return false;
        }
    }
    ::chmod(temp.c_str(), 0600);
    std::filesystem::rename(temp, path_, ec);
    return !ec;
}

std::optional<std::vector<std::string>> Settings::findList(std::string_view section,
                                                           std::string_view name,
                                                           char separator) const {
    std::optional<std::string> value = find(section, name);
    if (!value) {
        return std::nullopt;
    }
    std::vector<std::string> items;
    std::string_view rest = *value;
    for (;;) {
        std::size_t end = rest.find(separator);
        // For example, "a; b;;c" with ';' gives a, b and c. An empty value gives one empty item,
        // which is dropped, so the result is an empty list.
        if (std::string_view item = trim(rest.substr(0, end)); !item.empty()) {
            items.emplace_back(item);
        }
        if (end == std::string_view::npos) {
            return items;
        }
        rest.remove_prefix(end + 1);
    }
}

std::optional<std::string> Settings::find(std::string_view section, std::string_view name) const {
    Sections sections = load();
    auto s = sections.find(section);
    if (s == sections.end()) {
        return std::nullopt;
    }
    // The inner maps use the default comparator, so the name needs a std::string key. Only the
    // outer map takes a string_view directly.
    auto v = s->second.find(std::string(name));
    if (v == s->second.end()) {
        return std::nullopt;
    }
    return v->second;
}

std::string Settings::getString(std::string_view section, std::string_view name,
                                std::string_view fallback) const {
    return find(section, name).value_or(std::string(fallback));
}

int Settings::getInt(std::string_view section, std::string_view name, int fallback) const {
    std::optional<std::string> text = find(section, name);
    if (!text) {
        return fallback;
    }
    int value = 0;
    auto [ptr, err] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must parse. "12x", "+5" and values beyond the range of int all return the
    // fallback.
    return (err == std::errc() && ptr == text->data() + text->size()) ? value : fallback;
}

bool Settings::setString(std::string_view section, std::string_view name, std::string_view value) {
    return update([&](Sections& s) { s[std::string(section)][std::string(name)] = value; });
}

bool Settings::setInt(std::string_view section, std::string_view name, int value) {
    return setString(section, name, std::to_string(value));
}

// The file is rewritten even when the section or name is absent, and a section left empty keeps
// its header.
bool Settings::remove(std::string_view section, std::string_view name) {
    return update([&](Sections& s) {
        auto it = s.find(section);
        if (it != s.end()) {
            it->second.erase(std::string(name));
        }
    });
}

std::string Settings::getProtected(std::string_view section, std::string_view name,
                                   std::string_view fallback) const {
    std::optional<std::string> stored = find(section, name);
    if (!stored) {
        return std::string(fallback);
    }
    // A plain value from an older file comes back unchanged. A sealed value that cannot be opened
    // gives the fallback.
    return Secrets::open(*stored).value_or(std::string(fallback));
}

bool Settings::setProtected(std::string_view section, std::string_view name,
                            std::string_view plain) {
    std::optional<std::string> sealed = Secrets::seal(plain);
    // If sealing fails, setString is never called, so nothing is written.
    return sealed && setString(section, name, *sealed);
}

}  // namespace orvane
