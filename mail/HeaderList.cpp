/*
 * Keeps headers in the order they were added and matches names without regard to ASCII case; write
 * emits them with the last one added first.
 */
#include "HeaderList.h"

#include <algorithm>
#include <cctype>

namespace ketmail {
namespace {

// Names of different lengths never match; "content-type" matches "Content-Type".
bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

void HeaderList::set(std::string_view name, std::string_view value) {
    // Drops every header with that name, whatever its case, so after set the name appears once, at
    // the end of the list.
    remove(name);
    headers_.emplace_back(name, value);
}

void HeaderList::setDefault(std::string_view name, std::string_view value) {
    if (!contains(name)) {
        headers_.emplace_back(name, value);
    }
}

void HeaderList::remove(std::string_view name) {
    std::erase_if(headers_, [&](const auto& header) { return sameName(header.first, name); });
}

bool HeaderList::contains(std::string_view name) const {
    return std::ranges::any_of(headers_,
                               [&](const auto& header) { return sameName(header.first, name); });
}

std::string HeaderList::write() const {
    std::string out;
    for (auto it = headers_.rbegin(); it != headers_.rend(); ++it) {
        out += it->first;
        out += ": ";
        out += it->second;
        out += "\r\n";
    }
    return out;
}

}  // namespace ketmail
