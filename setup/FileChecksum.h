#pragma once
// The SHA-256 of a file's bytes, as lower-case hex (libsodium). Safe from any thread.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::setup {

// nullopt when the file cannot be read.
std::optional<std::string> sha256Of(const std::filesystem::path& file);

}  // namespace orvane::setup
