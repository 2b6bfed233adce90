/*
 * Finds this machine's IPv4 addresses from the resolved host name, from the setting and from the
 * interfaces that are up; ofThisMachine() gathers the last two and reachableAddress() picks one
 * from them. No function keeps state between calls.
 */
#include "HostAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <unistd.h>

#include <climits>

#include "Settings.h"

namespace orvane {

std::string hostAddress() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less keeps the last byte zero, as a truncated name need not be terminated.
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only the first result is used; the list is freed below after its text is copied out.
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

std::string configuredHostAddress() {
    return Settings(kHostAddressApplication).getString(kHostAddressSection, kHostAddressName);
}

bool isLoopbackAddress(std::string_view address) {
    if (address == "localhost" || address == "::1") {
        return true;
    }
    in_addr parsed{};
    // inet_pton needs zero-terminated text, which a string_view does not promise.
    std::string text(address);
    return inet_pton(AF_INET, text.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

MachineAddresses MachineAddresses::ofThisMachine() {
    MachineAddresses found;
    found.configured = configuredHostAddress();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return found;
    }
    // The list order is kept, so reachableAddress() takes the first non-loopback address in
    // getifaddrs() order.
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            (i->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) {
            found.interfaces.emplace_back(text);
        }
    }
    freeifaddrs(list);
    return found;
}

std::optional<std::string> reachableAddress(const MachineAddresses& addresses) {
    if (!addresses.configured.empty()) {
        // A configured loopback address is refused outright, not replaced by an interface address:
        // the setting always wins.
        if (isLoopbackAddress(addresses.configured)) {
            return std::nullopt;
        }
        return addresses.configured;
    }
    for (const std::string& address : addresses.interfaces) {
        if (!isLoopbackAddress(address)) {
            return address;
        }
    }
    return std::nullopt;
}

}  // namespace orvane
