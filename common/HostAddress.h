#pragma once
// This machine's addresses as the programs use them. Safe from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The first IPv4 address of this machine's host name (gethostname, then getaddrinfo) as
// dotted-decimal text; empty when the name cannot be resolved. On a default Debian machine this
// is the loopback address 127.0.1.1: good for finding the programs of this machine, never for
// telling another computer where to connect.
std::string hostAddress();

// The setting that names the address of the hosting machine, shared by the hosting manager
// (its ServerInfo rows) and the chart editor (the address mailed to new members).
inline constexpr const char* kHostAddressApplication = "Pellmar";
inline constexpr const char* kHostAddressSection = "Network";
inline constexpr const char* kHostAddressName = "HostAddress";
// How an administrator finds it, for messages.
inline constexpr const char* kHostAddressSettingText =
    "[Network] HostAddress (VeltraSoft/Pellmar.ini)";

// The configured address; empty when the setting is absent or empty.
std::string configuredHostAddress();

// True for 127.0.0.0/8 (and "localhost", "::1"): an address only this machine reaches.
bool isLoopbackAddress(std::string_view address);

// What the address another computer should use is chosen from.
struct MachineAddresses {
    std::string configured;               // configuredHostAddress()
    std::vector<std::string> interfaces;  // IPv4 addresses of the interfaces that are up, in order

    static MachineAddresses ofThisMachine();
};

// The address a member's computer reaches this machine by: the configured one, else the first
// interface address that is not loopback. Empty when that would be a loopback address or there
// is none: the caller refuses and names kHostAddressSettingText.
std::optional<std::string> reachableAddress(const MachineAddresses& addresses);

}  // namespace orvane
