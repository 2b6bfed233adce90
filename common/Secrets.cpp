/*
 * Seals strings with libsodium's secretbox under a per-user key stored in the config folder, and
 * opens them again. seal() stores kPrefix followed by base64 of nonce, MAC and ciphertext; open()
 * returns any text isSealed rejects as it stands and otherwise reverses those steps. The key is
 * read, or created when missing, once per key path and then cached under a mutex. sodium_init runs
 * once before the first crypto call.
 */
#include "Secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "FdIo.h"
#include "Paths.h"

namespace orvane {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// A file that cannot be opened, or from which readAll cannot fill the key, gives no key.
std::optional<Key> readKeyFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    Key key{};
    bool ok = readAll(fd, key.data(), key.size());
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return key;
}

// Creates the key file under a temporary name and links it into place, so that two programs
// starting at once agree on one key: the loser of the race reads the winner's file.
std::optional<Key> createKeyFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    Key key{};
    randombytes_buf(key.data(), key.size());
    // The process id in the temporary name keeps two programs from writing into the same file.
    std::filesystem::path temp = path.string() + "." + std::to_string(::getpid()) + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    bool ok =
        writeAll(fd, std::string_view(reinterpret_cast<const char*>(key.data()), key.size())) &&
        ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when the target already exists, so an existing key file is never replaced and
    // only the first program to link wins.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0) {
        ok = false;
    }
    ::unlink(temp.c_str());
    if (!ok) {
        // On any failure, losing the race included, the key another program linked into place is
        // read instead.
        return readKeyFile(path);
    }
    return key;
}

std::optional<Key> currentKey() {
    static std::mutex mutex;
    // Keyed by path because configFolder() reads the environment on every call, so a different
    // folder gets its own key.
    static std::map<std::filesystem::path, Key> cache;
    std::filesystem::path path = configFolder() / "VeltraSoft" / "secret.key";
    // The lock covers lookup and creation together, so two threads of one process cannot both
    // create a key.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    std::optional<Key> key = readKeyFile(path);
    if (!key) {
        key = createKeyFile(path);
    }
    if (key) {
        cache.emplace(path, *key);
    }
    return key;
}

bool sodiumReady() {
    // A function-local static runs sodium_init once, even with several threads; a negative result
    // makes seal() and open() give nothing.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::optional<std::string> Secrets::seal(std::string_view plain) {
    if (plain.empty()) {
        // Empty text is stored empty rather than sealed.
        return std::string();
    }
    if (!sodiumReady()) {
        return std::nullopt;
    }
    std::optional<Key> key = currentKey();
    if (!key) {
        return std::nullopt;
    }
    // Box layout is nonce, then MAC and ciphertext written by crypto_secretbox_easy: 5 plain bytes
    // take 24 + 16 + 5 = 45 bytes.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   plain.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key->data());
    // ENCODED_LEN counts the terminating NUL, which the resize below trims: 45 bytes become 60
    // characters.
    std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::char_traits<char>::length(text.c_str()));
    return std::string(kPrefix) + text;
}

std::optional<std::string> Secrets::open(std::string_view stored) {
    if (!isSealed(stored)) {
        // Values stored without the prefix are read back as they stand.
        return std::string(stored);
    }
    if (!sodiumReady()) {
        return std::nullopt;
    }
    std::string_view text = stored.substr(kPrefix.size());
    // Base64 decodes to fewer bytes than its text has characters, so text.size() is room enough.
    std::vector<unsigned char> box(text.size());
    std::size_t boxSize = 0;
    if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &boxSize,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    std::optional<Key> key = currentKey();
    if (!key) {
        return std::nullopt;
    }
    const unsigned char* nonce = box.data();
    std::size_t cipherSize = boxSize - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // Fails when the MAC does not match, as with another key or altered text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                   key->data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace orvane
