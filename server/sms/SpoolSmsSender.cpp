/*
 * Writes SMS records to a spool file for a gateway to collect. initialise() creates the spool
 * folder under the given folder and stores the outbox path under the mutex. send() then opens that
 * file in append mode for each call and adds one tab-separated line with a single write. line()
 * builds that text: each field goes through CodePage::toUtf8 and has its tabs, CR and LF turned
 * into spaces. A send with no stored path returns false without touching the disk.
 */
#include "SpoolSmsSender.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/CodePage.h"
#include "common/FileModes.h"

namespace orvane::server {
namespace {

std::string field(const std::string& wire) {
    std::string text = CodePage::toUtf8(wire);
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

bool SpoolSmsSender::initialise(std::string_view, int, const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overload does not throw. On failure the path below is still stored, and only
    // the return value reports the error.
    std::filesystem::create_directories(folder / spool_, ec);
    std::lock_guard lock(mutex_);
    file_ = folder / spool_ / "outbox.txt";
    return !ec;
}

std::filesystem::path SpoolSmsSender::spoolFile() const {
    std::lock_guard lock(mutex_);
    return file_;
}

std::string SpoolSmsSender::line(const SmsRecord& record) {
    return field(record.name()) + '\t' + field(record.firstNumber()) + '\t' +
           field(record.secondNumber()) + '\t' + field(record.text()) + '\t' + field(record.time());
}

bool SpoolSmsSender::send(const SmsRecord& record) {
    std::string text = line(record) + '\n';
    std::lock_guard lock(mutex_);
    if (file_.empty()) {
        return false;
    }
    int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, FileModes::file());
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

}  // namespace orvane::server
