#include "ServiceUser.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace orvane::tools {
namespace {

constexpr const char* kUser = "orvane";

}  // namespace

bool ServiceUser::adopt(std::string& error) {
    if (::geteuid() != 0 || ::getenv("ORVANE_RUNTIME_DIR") != nullptr) {
        return true;
    }
    const passwd* user = ::getpwnam(kUser);
    if (user == nullptr) {
        return true;  // no package installed: root runs its own server
    }
    if (::initgroups(kUser, user->pw_gid) != 0 || ::setgid(user->pw_gid) != 0 ||
        ::setuid(user->pw_uid) != 0) {
        error = "cannot become the service user orvane";
        return false;
    }
    // The folders the units give the server, whatever root's own environment says.
    ::setenv("ORVANE_HOME", "/var/lib/orvane", 1);
    ::setenv("XDG_CONFIG_HOME", "/etc/orvane", 1);
    ::setenv("ORVANE_RUNTIME_DIR", "/run/orvane", 1);
    return true;
}

}  // namespace orvane::tools
