#include "HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <climits>

namespace orvane {

std::string hostAddress() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    auto* in = reinterpret_cast<sockaddr_in*>(found->ai_addr);
    std::string result;
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
        result = text;
    }
    freeaddrinfo(found);
    return result;
}

}  // namespace orvane
