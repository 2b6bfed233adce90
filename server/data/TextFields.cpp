#include "TextFields.h"

#include <limits>

#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"
#include "common/NumberText.h"

namespace orvane::data {

std::vector<std::string> listEntries(std::string_view list, int count) {
    std::vector<std::string> entries;
    FieldReader reader(list, ';');
    for (int i = 0; i < count; ++i) {
        std::optional<std::string_view> entry = reader.next();
        if (!entry) {
            break;
        }
        entries.emplace_back(*entry);
    }
    return entries;
}

int decimalValue(std::string_view text) {
    std::optional<long long> value = leadingNumber(text);
    if (!value || *value < std::numeric_limits<int>::min() ||
        *value > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(*value);
}

std::string cutCharacters(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a character starts a new one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) {
                return std::string(text.substr(0, i));
            }
            ++chars;
        }
    }
    return std::string(text);
}

namespace {

// Only ASCII letters change (as with the C locale): the bytes of a multi-byte character stay.
void lowerInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

}  // namespace

std::string lowerCase(std::string_view text) {
    std::string out(text);
    lowerInPlace(out);
    return out;
}

// Every memo looks its recipient up by key: the conversion is skipped for an ASCII ID (the
// same bytes in either code), so the key is built in one string.
std::string userKey(std::string_view wireUserId) {
    std::string key = CodePage::toUtf8(wireUserId);
    lowerInPlace(key);
    return key;
}

db::Filter siteFilter(const db::SiteKey& site) {
    return {{"SiteID", site.siteID}, {"ServerID", site.serverID}};
}

db::Filter userFilter(const db::SiteKey& site, std::string_view userID) {
    db::Filter filter = siteFilter(site);
    filter.push_back({"UserID", std::string(userID)});
    return filter;
}

}  // namespace orvane::data
