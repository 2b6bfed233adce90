/*
 * Passes text between processes through a POSIX shared-memory object whose name is the given name
 * with '/' in front. write creates or truncates it, sizes it to the text plus a NUL and copies the
 * text in through a mapping. take opens it, unlinks it at once and copies the text out up to its
 * first NUL.
 */
#include "SharedText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace orvane::SharedText {
namespace {

std::string objectName(const std::string& name) {
    return "/" + name;
}

}  // namespace

bool write(const std::string& name, std::string_view text) {
    std::string object = objectName(name);
    int fd = ::shm_open(object.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // One byte more for the NUL: "abc" takes 4 bytes.
    std::size_t size = text.size() + 1;
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (ok) {
        void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ok = view != MAP_FAILED;
        if (ok) {
            std::memcpy(view, text.data(), text.size());
            static_cast<char*>(view)[text.size()] = '\0';
            ::munmap(view, size);
        }
    }
    ::close(fd);
    return ok;
}

std::optional<std::string> take(const std::string& name) {
    std::string object = objectName(name);
    int fd = ::shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    ::shm_unlink(object.c_str());
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0) {
        std::size_t size = static_cast<std::size_t>(info.st_size);
        // An empty object is not mapped; it yields an empty string.
        if (size == 0) {
            text = std::string();
        } else if (void* view = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
                   view != MAP_FAILED) {
            const char* chars = static_cast<const char*>(view);
            text = std::string(chars, ::strnlen(chars, size));
            ::munmap(view, size);
        }
    }
    ::close(fd);
    return text;
}

}  // namespace orvane::SharedText
