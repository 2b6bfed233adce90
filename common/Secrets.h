#pragma once
// Secrets at rest: passwords kept in settings files and in the database are sealed with
// libsodium's crypto_secretbox under a per-user key file, $XDG_CONFIG_HOME/VeltraSoft/secret.key
// (mode 0600, created on first use). A sealed value is marked by a prefix and carries its own
// nonce, so it can be told apart from a plain value that an earlier installation left behind;
// such a plain value is still accepted and gets sealed the next time it is written.
//
// Safe from any thread. The key is read once per key-file path and kept in memory.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class Secrets {
  public:
    // The mark that starts every sealed value.
    static constexpr std::string_view kPrefix = "$sbox1$";

    static bool isSealed(std::string_view stored) { return stored.starts_with(kPrefix); }

    // The sealed form of a plain text; empty stays empty (nothing to protect). nullopt when the
    // key file cannot be read or created: the caller must not store the value in the clear.
    static std::optional<std::string> seal(std::string_view plain);

    // The plain text of a stored value: a sealed value is opened, anything else is a legacy
    // plain value and returned as it is. nullopt when a sealed value cannot be opened (damaged,
    // or sealed under another key).
    static std::optional<std::string> open(std::string_view stored);
};

}  // namespace orvane
