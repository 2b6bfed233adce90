/*
 * The open descriptor holding an exclusive flock is the lock itself. Closing it in the destructor
 * releases the lock, and the file stays in place.
 */
#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/Paths.h"

namespace orvane {

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const std::string& name) {
    std::filesystem::path path = runtimeFolder() / (name + ".lock");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::close(fd_);
}

}  // namespace orvane
