/*
 * Lays the chart records out at fixed byte offsets and reads them back. Each encode starts from a
 * zero-filled buffer of the record's size and writes every field with the wire helpers, and the
 * matching decode reads the same offsets and widths. A change to one side must be mirrored in the
 * other and in the layout noted in the header.
 */
#include "ChartRecords.h"

#include "hosting/protocol/WireField.h"

namespace orvane::hosting {

using namespace wire;

std::string MemberRecord::encode() const {
    // The zero fill leaves byte 0, the kind, at 0, and keeps the unused bytes 158-159 and 165-167
    // zero.
    std::string b(kMemberRecordSize, '\0');
    putText(b, 1, 21, userID);
    putText(b, 22, 21, userName);
    putText(b, 43, 11, passwd);
    putText(b, 54, 41, email);
    putByte(b, 95, sex);
    putText(b, 96, 41, groupID);
    putText(b, 137, 21, hpBp);
    putInt32(b, 160, position);
    putByte(b, 164, writePublicMsg);
    return b;
}

MemberRecord MemberRecord::decode(std::string_view b) {
    MemberRecord r;
    r.userID = textAt(b, 1, 21);
    r.userName = textAt(b, 22, 21);
    r.passwd = textAt(b, 43, 11);
    r.email = textAt(b, 54, 41);
    r.sex = byteAt(b, 95);
    r.groupID = textAt(b, 96, 41);
    r.hpBp = textAt(b, 137, 21);
    r.position = int32At(b, 160);
    r.writePublicMsg = byteAt(b, 164);
    return r;
}

std::string GroupRecord::encode() const {
    // Byte 83, between GroupID and Position, stays zero.
    std::string b(kGroupRecordSize, '\0');
    putByte(b, 0, kind);
    putText(b, 1, 41, groupName);
    putText(b, 42, 41, groupID);
    putInt32(b, 84, position);
    return b;
}

GroupRecord GroupRecord::decode(std::string_view b) {
    GroupRecord r;
    r.kind = byteAt(b, 0);
    r.groupName = textAt(b, 1, 41);
    r.groupID = textAt(b, 42, 41);
    r.position = int32At(b, 84);
    return r;
}

std::string MemberDetailRecord::encode() const {
    std::string b(kMemberDetailSize, '\0');
    putText(b, 0, 21, userID);
    putText(b, 21, 21, userName);
    putText(b, 42, 41, groupName);
    putByte(b, 83, sex);
    putText(b, 84, 41, email);
    putText(b, 125, 21, hpBp);
    putByte(b, 146, online);
    putText(b, 147, 21, ipAddr);
    putByte(b, 168, useFirewall);
    putText(b, 169, 21, proxy);
    putText(b, 190, 41, loginTime);
    putText(b, 231, 41, logOutTime);
    return b;
}

MemberDetailRecord MemberDetailRecord::decode(std::string_view b) {
    MemberDetailRecord r;
    r.userID = textAt(b, 0, 21);
    r.userName = textAt(b, 21, 21);
    r.groupName = textAt(b, 42, 41);
    r.sex = byteAt(b, 83);
    r.email = textAt(b, 84, 41);
    r.hpBp = textAt(b, 125, 21);
    r.online = byteAt(b, 146);
    r.ipAddr = textAt(b, 147, 21);
    r.useFirewall = byteAt(b, 168);
    r.proxy = textAt(b, 169, 21);
    r.loginTime = textAt(b, 190, 41);
    r.logOutTime = textAt(b, 231, 41);
    return r;
}

std::string ServerSummary::encode() const {
    std::string b(kSummarySize, '\0');
    putText(b, 0, 51, serverName);
    // UserCount goes out as decimal text in seven bytes, unlike the 32-bit Position of the member
    // and group records.
    putNumber(b, 51, 7, userCount);
    return b;
}

ServerSummary ServerSummary::decode(std::string_view b) {
    // numberAt's long long is narrowed to int; any seven-digit count, at most 9999999, fits.
    return ServerSummary{textAt(b, 0, 51), static_cast<int>(numberAt(b, 51, 7))};
}

}  // namespace orvane::hosting
