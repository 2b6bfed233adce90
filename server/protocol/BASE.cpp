#include "BASE.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace orvane::protocol {

BASE BASE::fromBytes(const char* bytes) {
    BASE b;
    std::memcpy(&b, bytes, kBaseSize);
    return b;
}

void BASE::toBytes(char* out) const {
    std::memcpy(out, this, kBaseSize);
}

long long decodeDecimal(std::string_view field) {
    std::size_t end = field.find('\0');
    if (end != std::string_view::npos) {
        field = field.substr(0, end);
    }
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

long long BASE::decodedLength() const {
    return decodeDecimal(std::string_view(length.data(), length.size()));
}

void BASE::setLength(std::size_t value) {
    length.fill('\0');
    std::to_chars(length.data(), length.data() + length.size() - 1, value);
}

void BASE::setServerName(std::string_view wireName) {
    serverName.fill('\0');
    std::size_t n = std::min(wireName.size(), serverName.size() - 1);
    std::memcpy(serverName.data(), wireName.data(), n);
}

std::string_view BASE::serverNameView() const {
    std::string_view all(serverName.data(), serverName.size());
    return all.substr(0, all.find('\0'));
}

}  // namespace orvane::protocol
