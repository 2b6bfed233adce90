/*
 * Converts between UTF-8 and the wire code page with iconv, caching one Converter per direction
 * and thread. The wire name lives in a function-local static, and converters are keyed by name
 * pair, so a later name builds new descriptors rather than reusing old ones. Text with no byte of
 * 0x80 or above is returned unchanged without touching iconv. cutWire trims wire bytes without
 * splitting a double-byte character.
 */
#include "CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <utility>

namespace orvane {
namespace {

std::string& wireNameStorage() {
    static std::string name = "CP949";
    return name;
}

// One iconv descriptor per direction and thread; reset before each use.
class Converter {
  public:
    Converter(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // replaced (optional): counts the bytes replaced by '?'.
    std::string convert(std::string_view in, std::size_t* replaced = nullptr) {
        std::string out;
        if (!valid()) {
            // With no descriptor (an unknown code-page name) the text passes through unconverted.
            return std::string(in);
        }
        // Resets the shift state so nothing left from an earlier call affects this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A first guess at the output size; E2BIG doubles it.
        out.resize(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        while (srcLeft > 0) {
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Any result other than -1 means the whole input was consumed.
            if (r != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                // resize may move the buffer, so dst is rebuilt from the count of bytes already
                // written.
                std::size_t used = out.size() - dstLeft;
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
            } else {
                // EILSEQ or EINVAL: replace one byte and go on.
                if (dstLeft == 0) {
                    std::size_t used = out.size();
                    out.resize(out.size() * 2);
                    dst = out.data() + used;
                    dstLeft = out.size() - used;
                }
                *dst++ = '?';
                --dstLeft;
                if (replaced != nullptr) {
                    ++*replaced;
                }
                // Skips exactly one input byte: a lone bad byte becomes one '?' and conversion
                // resumes at the next.
                ++src;
                --srcLeft;
                // Clears whatever state the failed sequence left.
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        // Drops the unused tail of the buffer.
        out.resize(out.size() - dstLeft);
        return out;
    }

  private:
    iconv_t cd_;
};

Converter& converter(const std::string& to, const std::string& from) {
    // thread_local keeps descriptors per thread; entries live until the thread exits.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
    // operator[] inserts an empty slot on first use of a pair.
    auto& slot = cache[{to, from}];
    if (!slot) {
        slot = std::make_unique<Converter>(to, from);
    }
    return *slot;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CodePage::setWireName(std::string name) {
    wireNameStorage() = std::move(name);
}

const std::string& CodePage::wireName() {
    return wireNameStorage();
}

std::string CodePage::toWire(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    return converter(wireName(), "UTF-8").convert(utf8);
}

std::string CodePage::toUtf8(std::string_view wire) {
    if (isAscii(wire)) {
        return std::string(wire);
    }
    return converter("UTF-8", wireName()).convert(wire);
}

std::string CodePage::toUtf8(std::string_view wire, std::size_t& replaced) {
    if (isAscii(wire)) {
        return std::string(wire);
    }
    return converter("UTF-8", wireName()).convert(wire, &replaced);
}

std::size_t CodePage::wireLength(std::string_view utf8) {
    if (isAscii(utf8)) {
        return utf8.size();
    }
    // Each replaced byte counts as one '?' byte.
    return toWire(utf8).size();
}

std::string_view CodePage::cutWire(std::string_view wire, std::size_t maxBytes) {
    if (wire.size() <= maxBytes) {
        return wire;
    }
    // In CP949 a byte of 0x81 or above starts a two-byte character.
    std::size_t i = 0;
    while (i < wire.size()) {
        // Bytes B0 A1 B0 A1 with maxBytes 3: i moves 0 to 2, the next pair would end at 4 > 3, so
        // 2 bytes are kept.
        std::size_t len = static_cast<unsigned char>(wire[i]) >= 0x81 ? 2 : 1;
        if (i + len > maxBytes) {
            break;
        }
        i += len;
    }
    return wire.substr(0, i);
}

}  // namespace orvane
