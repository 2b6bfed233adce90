// The hosting protocol's codec without sockets: the header's fields, the body check, the
// records' offsets, the framing, the member-search condition and pellmar-ctl's statement file.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "hosting/channel/HostingFraming.h"
#include "hosting/chart/ChartDownload.h"
#include "hosting/ctl/StatementFile.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/Packet.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/protocol/SmallBodies.h"

namespace orvane::hosting {
namespace {

// Builds a header by hand instead of through HostingHeader, so tests can announce types and
// lengths the encoder would not produce: command at byte 0, type at byte 1, the length as ASCII
// digits from byte 2, and every other byte zero.
std::string rawHeader(std::uint8_t command, std::uint8_t type, const char* length) {
    std::string h(kHeaderSize, '\0');
    h[0] = static_cast<char>(command);
    h[1] = static_cast<char>(type);
    std::copy(length, length + std::strlen(length), h.begin() + 2);
    return h;
}

TEST(HostingHeader, FieldsSitAtTheirOffsets) {
    HostingHeader h = HostingHeader::forTarget(STOP_SITESERVERS_LATER, "acme", "서버1");
    // The argument is text in the header; it reads back as the number 20.
    h.setArgument("20");
    std::string bytes = pack(h);
    ASSERT_EQ(bytes.size(), kHeaderSize);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), STOP_SITESERVERS_LATER);
    // A header without a body carries kNoBody as its type and "0" as its length.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), kNoBody);
    EXPECT_EQ(bytes.substr(2, 2), std::string("0\0", 2));
    // The argument starts at offset 7, SiteID at 28 and ServerID at 49, each closed by a NUL.
    EXPECT_EQ(bytes.substr(7, 3), std::string("20\0", 3));
    EXPECT_EQ(bytes.substr(28, 5), std::string("acme\0", 5));
    // ServerID in the wire code page: two bytes per Korean character.
    EXPECT_EQ(bytes.substr(49, 6), std::string("\xBC\xAD\xB9\xF6"
                                               "1\0",
                                               6));
    HostingHeader back = HostingHeader::fromBytes(bytes);
    EXPECT_EQ(back.serverID(), "서버1");
    EXPECT_EQ(back.argumentNumber(), 20);

    // pack() with a body writes the body's size as decimal text and appends the body after the
    // header.
    std::string withBody = pack(HostingHeader(ADD_SERVER), BODY_SERVER, std::string(325, 'x'));
    EXPECT_EQ(withBody.size(), kHeaderSize + 325);
    EXPECT_EQ(withBody.substr(2, 4), std::string("325\0", 4));
}

TEST(HostingBody, EveryTypeIsCheckedByItsSize) {
    struct Case {
        std::uint8_t type;
        std::size_t size;
        bool fits;
    };
    // Each body type has one accepted size: type 1 fits at 325 and fails at 324, type 3 fits at
    // 168 and fails at 100, and the type 9 case fails.
    for (Case c : {Case{0, 70, true}, Case{1, 325, true}, Case{1, 324, false}, Case{2, 2, true},
                   Case{3, 168, true}, Case{3, 100, false}, Case{4, 88, true}, Case{5, 272, true},
                   Case{6, 58, true}, Case{8, 201, true}, Case{9, 10, false}}) {
        EXPECT_EQ(bodyFits(c.type, std::string(c.size, '\0')), c.fits)
            << int(c.type) << " " << c.size;
    }
    // The search condition fits only at its encoded size, one byte more fails, and conditionText()
    // recovers the text.
    std::string condition = encodeCondition("[UserID] = 'kim'");
    EXPECT_TRUE(bodyFits(BODY_CONDITION, condition));
    EXPECT_FALSE(bodyFits(BODY_CONDITION, condition + "x"));
    EXPECT_EQ(conditionText(condition), "[UserID] = 'kim'");

    // A header of type 3 announcing 100 bytes is dropped with its body.
    EXPECT_FALSE(parse(rawHeader(MEMBER_ADD, 3, "100") + std::string(100, 'a')));
    // Type 255 with length "0" is a header-only packet.
    std::optional<Packet> headerOnly = parse(rawHeader(LOAD_BEGIN, 0xFF, "0"));
    ASSERT_TRUE(headerOnly);
    EXPECT_EQ(headerOnly->command(), LOAD_BEGIN);
    EXPECT_TRUE(headerOnly->body.empty());
}

TEST(HostingFraming, CutsHeaderAndAnnouncedBody) {
    HostingFraming framing;
    std::string header = rawHeader(ADD_SERVER, 1, "325");
    // With 69 bytes, the header is still incomplete.
    EXPECT_EQ(framing.check(header.substr(0, 69), 99999).status, net::FrameStatus::NeedMore);
    // Once the header is in, size reports the header plus the announced 325 body bytes even though
    // only 300 have arrived, so the reader knows how much to wait for.
    net::FrameCheck partial = framing.check(header + std::string(300, 'a'), 99999);
    EXPECT_EQ(partial.status, net::FrameStatus::NeedMore);
    EXPECT_EQ(partial.size, kHeaderSize + 325);
    EXPECT_EQ(framing.check(header + std::string(325, 'a'), 99999).status,
              net::FrameStatus::Complete);
    // Type 0xFF marks a header-only packet, so its length field "77" is ignored and the frame is
    // the header alone.
    EXPECT_EQ(framing.check(rawHeader(LOAD_END, 0xFF, "77"), 99999).size, kHeaderSize);
    // A body announced above the limit is refused as TooLarge on the header alone.
    EXPECT_EQ(framing.check(rawHeader(ADD_SERVER, 1, "99999"), 1000).status,
              net::FrameStatus::TooLarge);
}

TEST(ServerRecord, OffsetsDatesAndTheFiveBytePid) {
    ServerRecord r;
    r.siteID = "acme";
    r.serverID = "s1";
    r.serverName = "가나다";
    r.userCount = 50;
    r.startDate = db::DbDate::ofDay(2026, 1, 5);
    r.endDate = db::DbDate::ofDay(2026, 12, 31);
    r.pid = 32767;
    r.port = 9206;
    r.running = true;
    std::string b = r.encode();
    ASSERT_EQ(b.size(), kServerRecordSize);
    // The user count sits at offset 83, the start date at 181 and the port at 229, each as
    // NUL-terminated text.
    EXPECT_EQ(b.substr(83, 3), std::string("50\0", 3));
    EXPECT_EQ(b.substr(181, 11), std::string("2026-01-05\0", 11));
    EXPECT_EQ(b.substr(203, 5), "32767");  // five digits fill the field, no terminator
    EXPECT_EQ(b.substr(229, 5), std::string("9206\0", 5));
    // The running flag is a single byte at offset 324, set to 1 when the server runs.
    EXPECT_EQ(b[324], 1);
    ServerRecord back = ServerRecord::decode(b);
    EXPECT_EQ(back.serverName, "가나다");
    EXPECT_EQ(back.endDate, r.endDate);
    EXPECT_EQ(back.pid, 32767);

    r.pid = 4194303;  // longer than the field: left empty, never cut to a wrong number
    EXPECT_EQ(r.encode().substr(203, 5), std::string(5, '\0'));
    EXPECT_EQ(dateFromWire("2026/7/09"), db::DbDate{});  // the month is two characters
    EXPECT_EQ(dateFromWire("2026-07-09"), db::DbDate::ofDay(2026, 7, 9));

    // A new server's validity: one month on, December into January, no 31 February.
    EXPECT_EQ(oneMonthLater(db::DbDate::ofDay(2026, 12, 14)), db::DbDate::ofDay(2027, 1, 14));
    // The day is clamped to the last day of the shorter month: 28 in 2027, and 29 in the leap year
    // 2028.
    EXPECT_EQ(oneMonthLater(db::DbDate::ofDay(2027, 1, 31)), db::DbDate::ofDay(2027, 2, 28));
    EXPECT_EQ(oneMonthLater(db::DbDate::ofDay(2028, 1, 30)), db::DbDate::ofDay(2028, 2, 29));
}

TEST(ChartRecords, PositionsAreLittleEndianAndTextsCutInWholeCharacters) {
    MemberRecord m;
    m.userID = "kim";
    m.userName = "김민준김민준김민준김민준";  // 24 bytes in the wire code page: cut to 20
    m.position = 0x01020304;
    m.writePublicMsg = 1;
    std::string b = m.encode();
    ASSERT_EQ(b.size(), kMemberRecordSize);
    // 0x01020304 is written low byte first.
    EXPECT_EQ(b.substr(160, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(b[164], 1);
    // Decoding gives back the cut name: ten characters, the 20 bytes that were kept.
    EXPECT_EQ(MemberRecord::decode(b).userName, "김민준김민준김민준김");

    GroupRecord g{"개발팀", "0002", -2, 1};
    std::string gb = g.encode();
    ASSERT_EQ(gb.size(), kGroupRecordSize);
    // -2 is stored as a 32-bit two's complement value, low byte first.
    EXPECT_EQ(gb.substr(84, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(GroupRecord::decode(gb).groupID, "0002");
    EXPECT_EQ(GroupRecord::decode(gb).position, -2);
}

// A header may name a record type and carry no body (length 0): parse() lets it through with
// an empty body, and the records it names decode as empty instead of reading past it (the
// editor ended on such a GROUP_ADD; found by the LinkPacket fuzz target).
TEST(ChartRecords, AHeaderWithoutItsBodyDecodesAsEmptyRecords) {
    HostingHeader header(GROUP_ADD);
    std::string bytes = pack(header, BODY_GROUP, {});  // type 4, length "0"
    std::optional<Packet> p = parse(bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->bodyType(), BODY_GROUP);
    EXPECT_TRUE(p->body.empty());
    // A record decoded from an empty body has empty texts and zero numbers.
    EXPECT_EQ(GroupRecord::decode(p->body).groupID, "");
    EXPECT_EQ(GroupRecord::decode(p->body).position, 0);
    EXPECT_EQ(MemberRecord::decode("").userID, "");
    EXPECT_EQ(MemberDetailRecord::decode("").userName, "");
    EXPECT_EQ(ServerSummary::decode("").serverName, "");
    EXPECT_FALSE(ServerRecord::decode("").running);
    // A 100-byte body ends before the port field at offset 229, so the port decodes as 0 instead
    // of being read from beyond the body.
    EXPECT_EQ(ServerRecord::decode(std::string(100, '1')).port, 0);
}

// Only the exact form [UserID] = '...' yields an ID, with a doubled quote read as one; an added OR
// clause, an unclosed quote, another column, missing brackets or an empty condition all give
// nullopt.
TEST(MemberSearch, OnlyTheOneFormFindsAnId) {
    struct Case {
        const char* condition;
        std::optional<std::string> id;
    };
    for (const Case& c :
         {Case{"[UserID] = 'kim'", "kim"}, Case{"[UserID] = 'o''neil'", "o'neil"},
          Case{"[UserID] = 'x' OR '1'='1'", std::nullopt}, Case{"[UserID] = 'kim", std::nullopt},
          Case{"[UserName] = 'kim'", std::nullopt}, Case{"UserID = 'kim'", std::nullopt},
          Case{"", std::nullopt}}) {
        EXPECT_EQ(searchedUserID(c.condition), c.id) << c.condition;
    }
}

TEST(StatementFile, LinesBecomeStatementPackets) {
    std::istringstream in(
        "# a comment\n"
        "group-add|0003|영업팀|3\n"
        "member-add|jung|정하늘|pw|jung@example.com|1|0003|010|7|0\r\n"
        "\n"
        "group-changeid|0003|0004|2\n"
        "member-delete|jung\n");
    std::string error;
    // Comment lines and blank lines make no packets, and a CRLF ending is accepted: four statement
    // lines give four packets.
    auto packets = readStatements(in, "acme", "s1", error);
    ASSERT_TRUE(packets) << error;
    ASSERT_EQ(packets->size(), 4u);
    std::optional<Packet> add = parse((*packets)[1]);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->command(), MEMBER_ADD);
    EXPECT_EQ(add->header.siteID(), "acme");
    MemberRecord m = MemberRecord::decode(add->body);
    EXPECT_EQ(m.userName, "정하늘");
    // The 7 comes from the eighth field after the verb.
    EXPECT_EQ(m.position, 7);
    GroupRecord change = GroupRecord::decode(parse((*packets)[2])->body);
    // For group-changeid the old ID lands in groupName and the new one in groupID.
    EXPECT_EQ(change.groupName, "0003");
    EXPECT_EQ(change.groupID, "0004");

    // A line with too few fields, one with a non-numeric position and one with an unknown verb
    // each fail, and the error names the line.
    for (const char* bad : {"member-add|x\n", "group-add|01|a|b\n", "drop table\n"}) {
        std::istringstream badIn(bad);
        EXPECT_FALSE(readStatements(badIn, "a", "b", error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvane::hosting
