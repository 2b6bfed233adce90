/*
 * Makes a private launcher copy with POSIX calls: mkdtemp creates the folder, the file is created
 * exclusively inside it, the launcher's bytes are streamed in and the trailer is appended. The
 * LauncherCopy object exists before the file is opened. Each early return therefore destroys it,
 * and its destructor removes the folder together with whatever was written.
 */
#include "LauncherCopy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/FdIo.h"

namespace orvane::manager {
namespace fs = std::filesystem;
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // close() reports a failed delayed write, so a full disk is not taken for success.
    bool close() {
        // fd_ is cleared before closing, so the destructor does not close it again, even when
        // close fails.
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads errno, so it has to be called right after the failing call.
std::string reason(std::string_view what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Copies the source's bytes into the descriptor.
bool copyBytes(const fs::path& source, int to, std::string* error) {
    Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0) {
        *error = reason("cannot read", source);
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = ::read(from.get(), buffer.data(), buffer.size());
        // A read interrupted by a signal is retried; a result of zero means end of file.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *error = reason("cannot read", source);
            return false;
        }
        if (n == 0) {
            return true;
        }
        if (!writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            *error = reason("cannot write the copy of", source);
            return false;
        }
    }
}

}  // namespace

std::unique_ptr<LauncherCopy> LauncherCopy::make(const fs::path& launcher, std::string_view trailer,
                                                 const fs::path& tempRoot, std::string* error) {
    std::string pattern = (tempRoot / "orvane-install-XXXXXX").string();
    // mkdtemp replaces the XXXXXX of pattern in place, so pattern then names the created folder.
    if (::mkdtemp(pattern.data()) == nullptr) {  // mode 0700
        *error = reason("cannot create a private folder in", tempRoot);
        return nullptr;
    }
    std::unique_ptr<LauncherCopy> copy(new LauncherCopy(pattern));
    copy->file_ = copy->folder_ / launcher.filename();
    // out is declared after copy, so it is destroyed first: the descriptor is closed before the
    // folder is removed.
    Descriptor out(
        ::open(copy->file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.get() < 0) {
        *error = reason("cannot create", copy->file_);
        return nullptr;  // the destructor removes the folder
    }
    if (!copyBytes(launcher, out.get(), error)) {
        return nullptr;
    }
    if (!writeAll(out.get(), trailer) || !out.close()) {
        *error = reason("cannot write the trailer to", copy->file_);
        return nullptr;
    }
    return copy;
}

LauncherCopy::~LauncherCopy() {
    std::error_code ignored;
    // Errors go into the error_code, so the destructor never throws.
    fs::remove_all(folder_, ignored);
}

}  // namespace orvane::manager
