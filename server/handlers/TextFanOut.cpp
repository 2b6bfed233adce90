/*
 * Each builder splits the request, takes its recipients from the list and count fields, and joins
 * the chosen fields into a pipe-framed line. invitation builds a separate line per recipient,
 * because it writes the recipient and a count of "1" into the text. The other two share one line
 * across all deliveries.
 */
#include "TextFanOut.h"

#include <initializer_list>

#include "WireFields.h"
#include "server/protocol/BASE.h"

namespace orvane::server {
namespace {

// Frames the fields with pipes: {"a","b"} gives "|a|b|", and an empty list gives "|".
std::string joined(std::initializer_list<std::string_view> fields) {
    std::string text = "|";
    for (std::string_view f : fields) {
        text.append(f);
        text.push_back('|');
    }
    return text;
}

// The listed IDs in walk order, without empty ones and without the inviter (when given).
std::vector<std::string> recipients(std::string_view list, std::string_view count,
                                    std::string_view inviter) {
    std::vector<std::string> out;
    // The inviter is compared in userKey form, not as raw bytes. An empty inviter, as chatLine
    // passes, filters out only the empty IDs.
    std::string inviterKey = inviter.empty() ? std::string() : userKey(inviter);
    for (std::string& id : walkList(list, protocol::decodeDecimal(count))) {
        if (id.empty() || (!inviterKey.empty() && userKey(id) == inviterKey)) {
            continue;
        }
        out.push_back(std::move(id));
    }
    return out;
}

}  // namespace

std::vector<Delivery> TextFanOut::invitation(std::string_view text) {
    std::vector<std::string> f = splitFields(text, 10);
    std::vector<Delivery> out;
    for (std::string& r : recipients(f[4], f[3], f[1])) {
        // The count is replaced by "1" and the list by the one recipient.
        std::string line = joined({f[0], f[1], f[2], "1", r, f[5], f[6], f[7], f[8], f[9]});
        out.push_back({std::move(r), std::move(line)});
    }
    return out;
}

std::vector<Delivery> TextFanOut::chatLine(std::string_view text) {
    std::vector<std::string> f = splitFields(text, 6);
    std::string line = joined({f[2], f[3], f[4], f[5]});
    std::vector<Delivery> out;
    for (std::string& r : recipients(f[1], f[0], {})) {
        out.push_back({std::move(r), line});
    }
    return out;
}

std::vector<Delivery> TextFanOut::videoInvitation(std::string_view text) {
    std::vector<std::string> f = splitFields(text, 9);
    std::string line = joined({f[0], f[4], f[5], f[1], f[6], f[7], f[8]});
    std::vector<Delivery> out;
    for (std::string& r : recipients(f[3], f[2], f[1])) {
        out.push_back({std::move(r), line});
    }
    return out;
}

}  // namespace orvane::server
