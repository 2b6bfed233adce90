#pragma once
// Fetches one file from an FTP server through libcurl: the account's login, active mode, an
// image (binary) transfer, the proxy the environment names. The file is written under a
// temporary name beside the target and only the caller puts it in place.
//
// Blocking; runs on the launcher's download thread. Nothing is shared.

#include <filesystem>
#include <string>

#include "DownloadSource.h"

namespace orvane::setup {

class FtpDownload {
  public:
    enum class Result {
        Done,
        NoConnection,  // the server could not be reached or the login was refused
        Failed,        // connected, but the file did not arrive whole
    };

    // Downloads `remotePath` from the mirror as `user`/`password` into `file` (replaced).
    static Result fetch(const Mirror& mirror, const std::string& user, const std::string& password,
                        const std::string& remotePath, const std::filesystem::path& file,
                        std::string& error);
};

}  // namespace orvane::setup
