/*
 * Downloads one file over FTP with libcurl. fetch builds the URL part by part, opens the local
 * file, sets the transfer options and runs the transfer. It then maps libcurl's result onto Done,
 * NoConnection or Failed, and beforeTransfer decides which failures count as never having
 * connected.
 */
#include "FtpDownload.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace orvane::setup {
namespace {

// Lets unique_ptr free both handle types.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Returns the bytes written; a short write makes libcurl stop the transfer with an error, which
// fetch reports as Failed.
std::size_t writeTo(char* data, std::size_t size, std::size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// Failures before the transfer began: the server was never usable.
bool beforeTransfer(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_LOGIN_DENIED:
        case CURLE_FTP_WEIRD_SERVER_REPLY:
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_OPERATION_TIMEDOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

FtpDownload::Result FtpDownload::fetch(const Mirror& mirror, const std::string& user,
                                       const std::string& password, const std::string& remotePath,
                                       const std::filesystem::path& file, std::string& error) {
    // The function-local static runs the global init once, on the first call. If it failed, curl
    // stays null and every call returns NoConnection.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, CurlDeleter> curl(ready ? curl_easy_init() : nullptr);
    std::unique_ptr<CURLU, CurlDeleter> url(curl_url());
    if (!curl || !url) {
        error = "libcurl cannot be initialised";
        return Result::NoConnection;
    }
    // The URL is built from its parts, so a host or path never changes what the other parts
    // say.
    std::string port = std::to_string(mirror.port);
    std::string path = "/" + remotePath;
    if (curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, mirror.host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
        error = "bad mirror address " + mirror.host;
        return Result::NoConnection;
    }
    // The file is opened, and so emptied, only once the URL is known to be good.
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) {
        error = "cannot write " + file.string();
        return Result::Failed;
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    // Limits the handle to FTP.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");  // active mode, from the control address
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeTo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, out.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // Waits up to 30 seconds for the server to connect back in active mode.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, 30000L);
    // A transfer that stalls for a minute is a failed one.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps libcurl from using signals for its timeouts, which a threaded program needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    CURLcode code = curl_easy_perform(c);
    // Flushed before closing so that a write error shows; the close's own result is not checked.
    bool flushed = std::fflush(out.get()) == 0;
    out.reset();
    // A libcurl failure is reported ahead of a failed flush.
    if (code != CURLE_OK) {
        error = curl_easy_strerror(code);
        return beforeTransfer(code) ? Result::NoConnection : Result::Failed;
    }
    if (!flushed) {
        error = "cannot write " + file.string();
        return Result::Failed;
    }
    return Result::Done;
}

}  // namespace orvane::setup
