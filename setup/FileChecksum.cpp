/*
 * Hashes a file in 64 KiB pieces with libsodium's streaming SHA-256 and returns the digest as hex.
 */
#include "FileChecksum.h"

#include <sodium.h>

#include <array>
#include <fstream>

namespace orvane::setup {

std::optional<std::string> sha256Of(const std::filesystem::path& file) {
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::array<char, 64 * 1024> buffer;
    // The last read comes up short and sets eof, yet gcount still counts those bytes, so they are
    // hashed before the loop ends.
    while (in) {
        in.read(buffer.data(), buffer.size());
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    // Reaching eof ends every read; only bad() marks a read error.
    if (in.bad()) {
        return std::nullopt;
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256_final(&state, digest.data());
    // Holds the 64 hex characters plus the terminating NUL.
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex;
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return std::string(hex.data());
}

}  // namespace orvane::setup
