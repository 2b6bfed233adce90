#pragma once
// Where the client installer comes from: the FTP mirrors of the download service with the
// installer's expected SHA-256, and the password of the account "quill". Kept in the
// launcher's settings, VeltraSoft/QuillSetup.ini:
//
//   [Download]
//   Mirrors=ftp1.example.com <sha256>;ftp2.example.com:2121 <sha256>
//   Password=<sealed>
//
// A mirror entry is a host (with an optional port) and the hex SHA-256 of the installer it
// serves. Plain data; safe from any thread.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orvane::setup {

struct Mirror {
    std::string host;
    std::uint16_t port = 21;
    std::string sha256;  // lower-case hex; empty when the entry carries none
};

struct DownloadSource {
    static constexpr const char* kAccount = "quill";
    // The installer's path on every mirror; it is stored under its last part.
    static constexpr const char* kRemoteFile = "Install/QuillMsg/QuillMsg_setup";
    static constexpr const char* kLocalName = "QuillMsg_setup";

    std::vector<Mirror> mirrors;  // entries whose host is not a plain host name are left out
    std::string password;

    // Reads the launcher's settings.
    static DownloadSource load();
    // Parses the Mirrors value.
    static std::vector<Mirror> parseMirrors(const std::string& text);

    // One mirror chosen at random; nullopt when there is none.
    std::optional<Mirror> choose(std::mt19937& random) const;
};

}  // namespace orvane::setup
