/*
 * Builds the discovery JSON for the given targets and writes it to a sibling file with a ".new"
 * suffix. That file is then renamed over the configured one. The last text written successfully is
 * kept in memory, so an unchanged target list costs no disk write.
 */
#include "PrometheusTargets.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/JsonText.h"

namespace orvane::hosting {

std::string PrometheusTargets::json(const std::vector<Target>& targets) {
    std::string text = "[";
    for (const Target& t : targets) {
        // The text starts as the single character "[", so any greater size means a group is
        // already in and a separator is due. An empty list gives "[]\n".
        if (text.size() > 1) {
            text += ",\n ";
        }
        std::string labels =
            JsonObject().addString("site", t.siteID).addString("server", t.serverID).text();
        text += JsonObject()
                    .add("targets", "[" + jsonString("127.0.0.1:" + std::to_string(t.port)) + "]")
                    .add("labels", labels)
                    .text();
    }
    return text + "]\n";
}

bool PrometheusTargets::write(const std::vector<Target>& targets, std::string& error) {
    std::string text = json(targets);
    if (text == written_) {
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::filesystem::path temporary = file_;
    temporary += ".new";
    // Prometheus runs as a user of its own: the file lists loopback ports, nothing secret.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), file_.c_str()) != 0) {
        error = file_.string() + ": " + std::strerror(errno);
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // Updated only after the rename succeeds, so after a failure the next call with the same
    // targets tries the whole write again.
    written_ = std::move(text);
    return true;
}

}  // namespace orvane::hosting
