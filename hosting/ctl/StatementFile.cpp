/*
 * Turns a load statement file into packets, one per statement line, all addressed to the one site
 * and server given. Each line is split on '|', and its verb is looked up in a table that gives the
 * command code and the exact field count. The fields are then checked, placed in a MemberRecord or
 * GroupRecord and packed behind a header. The first bad line stops reading and returns nothing,
 * with the line number and reason in error, and the packets already built are dropped.
 */
#include "StatementFile.h"

#include <map>

#include "common/NumberText.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/Packet.h"

namespace orvane::hosting {

namespace {

// Keeps empty fields: "a||b" gives three fields, and a line without '|' gives one field, so f[0]
// always exists for the verb lookup.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t end = line.find('|', start);
        fields.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return fields;
        }
        start = end + 1;
    }
}

struct Kind {
    std::uint8_t command;
    std::size_t fields;  // including the verb
};

// The counts include the verb, so member-add's 10 is the verb plus nine fields; the error message
// subtracts one to report 9.
const std::map<std::string, Kind>& kinds() {
    static const std::map<std::string, Kind> k{
        {"member-add", {MEMBER_ADD, 10}},        {"member-update", {MEMBER_UPDATE, 10}},
        {"member-delete", {MEMBER_DELETE, 2}},   {"group-add", {GROUP_ADD, 4}},
        {"group-update", {GROUP_UPDATE, 4}},     {"group-delete", {GROUP_DELETE, 2}},
        {"group-changeid", {GROUP_CHANGEID, 4}},
    };
    return k;
}

bool number(const std::string& text, long lo, long hi, long& out) {
    return parseNumber(text, lo, hi, out);
}

}  // namespace

std::optional<std::vector<std::string>> readStatements(std::istream& in, const std::string& siteID,
                                                       const std::string& serverID,
                                                       std::string& error) {
    std::vector<std::string> packets;
    std::string line;
    // lineNo counts every line read, including skipped blank and comment lines, so the line in an
    // error matches the file.
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // Drops a trailing carriage return so files with CRLF line endings split the same as LF
        // files.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> f = split(line);
        auto kind = kinds().find(f[0]);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        if (kind == kinds().end()) {
            return fail("unknown statement " + f[0]);
        }
        if (f.size() != kind->second.fields) {
            return fail(f[0] + " takes " + std::to_string(kind->second.fields - 1) + " fields");
        }
        HostingHeader header = HostingHeader::forTarget(kind->second.command, siteID, serverID);
        std::uint8_t code = kind->second.command;
        if (code == MEMBER_ADD || code == MEMBER_UPDATE || code == MEMBER_DELETE) {
            MemberRecord m;
            m.userID = f[1];
            // Only add and update have ten fields; member-delete sends a record holding just
            // UserID, with every other field at its default.
            if (f.size() == 10) {
                long sex = 0, position = 0, mayPost = 0;
                // Position is range-checked to 32 bits before the cast, so 2147483648 is refused
                // instead of wrapping to a negative value.
                if (!number(f[5], 0, 1, sex) ||
                    !number(f[8], -2147483648L, 2147483647L, position) ||
                    !number(f[9], 0, 1, mayPost)) {
                    return fail("Sex and bWritePublicMsg are 0 or 1, Position a number");
                }
                m.userName = f[2];
                m.passwd = f[3];
                m.email = f[4];
                m.sex = static_cast<std::int8_t>(sex);
                m.groupID = f[6];
                m.hpBp = f[7];
                m.position = static_cast<std::int32_t>(position);
                m.writePublicMsg = static_cast<std::int8_t>(mayPost);
            }
            packets.push_back(pack(header, BODY_MEMBER, m.encode()));
        } else {
            GroupRecord g;
            g.kind = 1;
            if (code == GROUP_CHANGEID) {
                g.groupName = f[1];  // the current ID travels in the name field
                g.groupID = f[2];
            } else {
                g.groupID = f[1];
                if (f.size() == 4) {
                    g.groupName = f[2];
                }
            }
            // All four-field group statements carry Position, group-changeid included;
            // group-delete leaves it at 0.
            if (f.size() == 4) {
                long position = 0;
                if (!number(f[3], -2147483648L, 2147483647L, position)) {
                    return fail("Position is a number");
                }
                g.position = static_cast<std::int32_t>(position);
            }
            packets.push_back(pack(header, BODY_GROUP, g.encode()));
        }
    }
    return packets;
}

}  // namespace orvane::hosting
