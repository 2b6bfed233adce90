/*
 * Reads the mirror list and the download password from the launcher's settings, and picks a
 * mirror. parseMirrors splits the Mirrors value on ';' and keeps each entry with a plain host and
 * a valid port. choose draws one of those uniformly.
 */
#include "DownloadSource.h"

#include <cctype>
#include <optional>
#include <sstream>

#include "common/CFieldTokenizer.h"
#include "common/NumberText.h"
#include "common/Secrets.h"
#include "common/Settings.h"

namespace orvane::setup {
namespace {

// A host name or address: letters, digits, '.', '-' (and ':' inside brackets for IPv6 is not
// offered). Anything else could change what the URL names.
bool plainHost(const std::string& host) {
    if (host.empty()) {
        return false;
    }
    for (unsigned char c : host) {
        if (!std::isalnum(c) && c != '.' && c != '-') {
            return false;
        }
    }
    return true;
}

bool hexDigest(const std::string& text) {
    if (text.size() != 64) {
        return false;
    }
    for (unsigned char c : text) {
        if (!std::isxdigit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<Mirror> DownloadSource::parseMirrors(const std::string& text) {
    std::vector<Mirror> mirrors;
    FieldReader entries(text, ';', FieldLayout::Split);
    while (std::optional<std::string_view> entry = entries.next()) {
        std::istringstream words{std::string(*entry)};
        std::string address;
        std::string digest;
        // An empty entry has no first word and is skipped; the digest word may be absent.
        if (!(words >> address)) {
            continue;
        }
        words >> digest;
        Mirror m;
        // The port follows the last ':'; with none, host is the whole address and port stays 21.
        // Example: "ftp2.example.com:2121" gives host ftp2.example.com and port 2121.
        std::size_t colon = address.rfind(':');
        m.host = address.substr(0, colon);
        if (colon != std::string::npos &&
            !parseNumber(std::string_view(address).substr(colon + 1), 1, 65535, m.port)) {
            continue;
        }
        if (!plainHost(m.host)) {
            continue;
        }
        // A digest that is not 64 hex characters leaves sha256 empty but keeps the mirror.
        if (hexDigest(digest)) {
            // Lower-cased so that it compares equal to sha256Of's lower-case hex.
            for (char& c : digest) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            m.sha256 = digest;
        }
        mirrors.push_back(m);
    }
    return mirrors;
}

DownloadSource DownloadSource::load() {
    Settings settings("QuillSetup");
    DownloadSource source;
    source.mirrors = parseMirrors(settings.getString("Download", "Mirrors"));
    source.password = settings.getProtected("Download", "Password");
    // A password an administrator wrote in plain text is sealed the first time it is read.
    std::optional<std::string> stored = settings.find("Download", "Password");
    // Only a stored value that is not already sealed is rewritten.
    if (stored && !stored->empty() && !Secrets::isSealed(*stored)) {
        settings.setProtected("Download", "Password", source.password);
    }
    return source;
}

std::optional<Mirror> DownloadSource::choose(std::mt19937& random) const {
    if (mirrors.empty()) {
        return std::nullopt;
    }
    // The empty check above keeps size() - 1 from wrapping.
    std::uniform_int_distribution<std::size_t> pick(0, mirrors.size() - 1);
    return mirrors[pick(random)];
}

}  // namespace orvane::setup
