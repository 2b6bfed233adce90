/*
 * Keeps one process-wide flag, set by applyAtStart() from the settings, that picks between the
 * private and the group modes; file() and folder() read it, so calls before applyAtStart() get the
 * private modes.
 */
#include "FileModes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Settings.h"

namespace orvane {
namespace {

std::atomic<bool> groupAccess{false};

}  // namespace

void FileModes::applyAtStart() {
    groupAccess = Settings("OrvaneServer").getInt(kSection, kGroupAccess, 0) == 1;
    ::umask(groupAccess ? 027 : 077);
}

mode_t FileModes::file() {
    return groupAccess ? 0640 : 0600;
}

mode_t FileModes::folder() {
    return groupAccess ? 0750 : 0700;
}

bool FileModes::createFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, file());
    if (fd < 0) {
        // An existing path counts as success; O_NOFOLLOW makes a symlink there fail.
        return errno == EEXIST;
    }
    ::close(fd);
    return true;
}

}  // namespace orvane
