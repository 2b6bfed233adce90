// Socket-free parts of the relay and administrative handlers: the text fan-outs, the copies of
// the record fan-out and the operator message text.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "common/CodePage.h"
#include "server/handlers/AdminHandlers.h"
#include "server/handlers/RecordFanOut.h"
#include "server/handlers/TextFanOut.h"
#include "server/handlers/WireFields.h"

namespace orvane::server {
namespace {

using protocol::BASE;
using protocol::Record;

// Flattens deliveries to their recipient ids in order, so the tests check order as well as
// membership.
std::vector<std::string> recipientsOf(const std::vector<Delivery>& deliveries) {
    std::vector<std::string> ids;
    for (const Delivery& d : deliveries) {
        ids.push_back(d.recipient);
    }
    return ids;
}

TEST(TextFanOut, InvitationSkipsTheInviterAndEmptyIdsAndNamesOneRecipient) {
    // The count of 4 walks ";lee;;kim;park" to lee, "", kim and park; the empty id and the inviter
    // kim are dropped, and each copy rewrites the count to 1 and the list to its one id.
    auto out = TextFanOut::invitation("|room|kim|title|4|;lee;;kim;park|a|b|c|d|e|");
    ASSERT_EQ(recipientsOf(out), (std::vector<std::string>{"lee", "park"}));
    EXPECT_EQ(out[0].text, "|room|kim|title|1|lee|a|b|c|d|e|");
    EXPECT_EQ(out[1].text, "|room|kim|title|1|park|a|b|c|d|e|");
}

TEST(TextFanOut, ChatLineReachesEveryListedUserTheSenderIncluded) {
    // The count and list fields are removed from the forwarded text, leaving the room, sender and
    // message fields.
    auto out = TextFanOut::chatLine("|3|;kim;lee;park|r1|kim|hello|x|");
    EXPECT_EQ(recipientsOf(out), (std::vector<std::string>{"kim", "lee", "park"}));
    for (const Delivery& d : out) {
        EXPECT_EQ(d.text, "|r1|kim|hello|x|");
    }
}

TEST(TextFanOut, VideoInvitationReordersTheFieldsAndLeavesTheRecipientOut) {
    // The walk of 2 gives lee and kim; kim, the sender in field 2, is dropped, and the text puts
    // kim after f6 with no count or list.
    auto out = TextFanOut::videoInvitation("|m1|kim|2|;lee;kim|f5|f6|f7|f8|f9|");
    ASSERT_EQ(recipientsOf(out), (std::vector<std::string>{"lee"}));
    EXPECT_EQ(out[0].text, "|m1|f5|f6|kim|f7|f8|f9|");
}

TEST(TextFanOut, ListWalkFollowsTheCountWithTheTokenizersWrapAround) {
    struct Case {
        const char* list;
        long long count;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {";kim;lee", 2, {"kim", "lee"}},
        {";kim;lee", 1, {"kim"}},
        {";kim;lee", 4, {"kim", "lee", "", "kim"}},  // past the end the list starts over
        {";kim;lee", 0, {}},
        {";kim;lee", -3, {}},
        {"", 2, {"", ""}},
        // A count far beyond the list stops one step after a whole pass.
        {";kim;lee", 10000, {"kim", "lee", "", "kim"}},
        {";kim", 1LL << 40, {"kim", "", "kim"}},
        {"", 10000, {"", ""}},
    };
    for (const Case& c : cases) {
        // After the last id the walk yields an empty id and starts over; a count of zero or less
        // yields nothing, and a large count stops one step after a whole pass, so ";kim" with 2^40
        // yields only three ids.
        EXPECT_EQ(walkList(c.list, c.count), c.ids) << c.list << " " << c.count;
    }
}

// A chat line whose count says 10,000 and whose list names one user reaches that user twice
// (the walk's one step beyond), not 5,000 times.
TEST(TextFanOut, HugeCountReachesAListedUserAtMostTwice) {
    // Here "lee" is the field after the list, not part of it; the walk of ";kim" gives kim, "",
    // kim, and the empty id yields no delivery.
    auto out = TextFanOut::chatLine("|10000|;kim|lee|r1|hi|x|");
    EXPECT_EQ(recipientsOf(out), (std::vector<std::string>{"kim", "kim"}));
}

// Holds each copy by value so it can be inspected after forEachCopy returns.
struct Copy {
    std::string recipient;
    BASE header;
    Record record;
};

// The first callback receives the log lines, the second each copy with its recipient; log may be
// null when the lines are not wanted.
std::vector<Copy> copiesOf(const BASE& header, const Record& record,
                           std::vector<std::string>* log = nullptr) {
    std::vector<Copy> copies;
    RecordFanOut::forEachCopy(
        header, record,
        [&](std::string_view line) {
            if (log != nullptr) {
                log->emplace_back(line);
            }
        },
        [&](const std::string& r, const BASE& h, const Record& rec) {
            copies.push_back({r, h, rec});
        });
    return copies;
}

// Only command and kind are set; every other header field keeps its default.
BASE headerFor(std::uint8_t command, std::uint8_t kind) {
    BASE h;
    h.command = command;
    h.kind = kind;
    return h;
}

// Reads the decimal field that starts at offset in the fixed part, up to its NUL; offsets 97, 70
// and 198 hold the length of the tail that is rewritten.
std::string lengthField(const Record& r, std::size_t offset) {
    return std::string(r.fixed().c_str() + offset);
}

TEST(RecordFanOut, MessageCopiesCarryOneRecipientAsMemoCommand) {
    Record message = Record::blank(protocol::kKindMessage);
    message.fixed()[0] = 'X';
    ASSERT_TRUE(message.setTail(0, "kim;lee;"));
    ASSERT_TRUE(message.setTail(3, "the memo"));
    std::vector<std::string> log;
    // Command 16 with a message record yields one copy per id in tail 0, each sent as command 3,
    // with tail 0 reduced to that id plus its NUL (4 bytes, so the field at 97 reads "4"); other
    // tails and fixed bytes are copied unchanged.
    std::vector<Copy> copies = copiesOf(headerFor(16, protocol::kKindMessage), message, &log);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].recipient, "kim");
    EXPECT_EQ(copies[0].header.command, 3);
    EXPECT_EQ(copies[0].record.tail(0), std::string("kim\0", 4));
    EXPECT_EQ(lengthField(copies[0].record, 97), "4");
    EXPECT_EQ(copies[1].record.tail(0), std::string("lee\0", 4));
    EXPECT_EQ(copies[1].record.tail(3), "the memo");
    EXPECT_EQ(copies[1].record.fixed()[0], 'X');
    // The original is left as it was.
    EXPECT_EQ(message.tail(0), "kim;lee;");
    // Each copy writes the same three log lines, in this order.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Pre pData->CopyStruct", "After pData->CopyStruct",
                                        "After BASE *pstSendBase = (BASE *)pData->CopyStruct",
                                        "Pre pData->CopyStruct", "After pData->CopyStruct",
                                        "After BASE *pstSendBase = (BASE *)pData->CopyStruct"}));
}

TEST(RecordFanOut, AnIdWithoutItsSemicolonIsIgnored) {
    // An id counts only when a ';' ends it, and scanning stops at a NUL, so "lee" without a ';'
    // and the "lee;" after a NUL are both dropped.
    EXPECT_EQ(RecordFanOut::recipients("kim;lee"), (std::vector<std::string>{"kim"}));
    EXPECT_EQ(RecordFanOut::recipients(std::string("kim;\0lee;", 9)),
              (std::vector<std::string>{"kim"}));
    EXPECT_TRUE(RecordFanOut::recipients("").empty());
}

TEST(RecordFanOut, FileTransferWalksBothListsAndMarksByte54) {
    Record transfer = Record::blank(protocol::kKindFileTransfer);
    transfer.fixed()[54] = 7;
    ASSERT_TRUE(transfer.setTail(0, "file.txt"));
    ASSERT_TRUE(transfer.setTail(1, "kim;"));
    ASSERT_TRUE(transfer.setTail(2, "lee;park;"));
    // Tail 1 is walked before tail 2; byte 54 is set to 0 for tail-1 recipients and to 1 for
    // tail-2 recipients, replacing the original 7, and only the list the recipient came from is
    // cut to that id.
    std::vector<Copy> copies = copiesOf(headerFor(16, protocol::kKindFileTransfer), transfer);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].recipient, "kim");
    EXPECT_EQ(copies[0].record.fixed()[54], 0);
    EXPECT_EQ(copies[0].record.tail(1), std::string("kim\0", 4));
    EXPECT_EQ(copies[0].record.tail(2), "lee;park;");
    EXPECT_EQ(copies[1].recipient, "lee");
    EXPECT_EQ(copies[1].record.fixed()[54], 1);
    EXPECT_EQ(copies[1].record.tail(1), "kim;");
    EXPECT_EQ(copies[1].record.tail(2), std::string("lee\0", 4));
    // Tail 2's length lives at offset 70; "lee" plus its NUL makes 4.
    EXPECT_EQ(lengthField(copies[1].record, 70), "4");
    EXPECT_EQ(copies[2].record.tail(2), std::string("park\0", 5));
    for (const Copy& c : copies) {
        EXPECT_EQ(c.header.command, 16);
        EXPECT_EQ(c.record.tail(0), "file.txt");
    }
}

TEST(RecordFanOut, InvitationCopiesGoOutAsInviteChattingAndOtherKindsYieldNothing) {
    Record invitation = Record::blank(protocol::kKindInvitation);
    ASSERT_TRUE(invitation.setTail(0, "choi;"));
    // Invitation copies go out as command 14, with tail 0 cut to "choi" plus its NUL, so the field
    // at 198 reads "5".
    std::vector<Copy> copies = copiesOf(headerFor(16, protocol::kKindInvitation), invitation);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].header.command, 14);
    EXPECT_EQ(copies[0].record.tail(0), std::string("choi\0", 5));
    EXPECT_EQ(lengthField(copies[0].record, 198), "5");

    // Text records (kind 22) and kind 6 records yield no copies.
    EXPECT_TRUE(copiesOf(headerFor(16, 22), Record::text("kim;lee;")).empty());
    EXPECT_TRUE(copiesOf(headerFor(16, 6), Record::blank(6)).empty());
}

TEST(OperatorMessage, CarriesTheFixedFieldsTheDateWithItsWeekdayAndTheFileBytes) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 6 print as 2001/07; the weekday text
    // (Tue) comes from tm_wday 2.
    t.tm_year = 101;
    t.tm_mon = 6;
    t.tm_mday = 31;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 0;
    t.tm_wday = 2;
    // The message is converted to the wire code page first, and the result is converted back to
    // UTF-8 for the comparison.
    std::string wireMessage = CodePage::toWire("오늘 점검합니다.\r\n");
    std::string text = AdminHandlers::operatorMessageText(wireMessage, t);
    EXPECT_EQ(CodePage::toUtf8(text),
              "|2|1|앰브렐 운영진에서 알려드립니다.|ambrel|운영자|2001/07/31 09:05:00 (Tue)|"
              "오늘 점검합니다.\r\n|");
    std::string empty = AdminHandlers::operatorMessageText("", t);
    // An empty message leaves the last field empty, so the text ends with "(Tue)" followed by two
    // '|'.
    EXPECT_EQ(empty.substr(empty.size() - 7), "(Tue)||");
}

TEST(OperatorMessage, FileIsReadWholeAndAFolderOrMissingFileReadsAsNone) {
    test::TempFolder folder;
    std::filesystem::path file = folder.path() / "Brel_AllMsg.txt";
    // A missing file and a folder at the same path both read as an empty optional.
    EXPECT_FALSE(AdminHandlers::readWholeFile(file.string()));
    std::filesystem::create_directory(file);
    EXPECT_FALSE(AdminHandlers::readWholeFile(file.string()));
    std::filesystem::remove(file);
    // Written in binary mode so the NUL and "\r\n" reach the file unchanged, and readWholeFile
    // must return all 6 bytes.
    std::ofstream(file, std::ios::binary) << std::string("a\0b\r\nc", 6);
    EXPECT_EQ(AdminHandlers::readWholeFile(file.string()), std::string("a\0b\r\nc", 6));
}

}  // namespace
}  // namespace orvane::server
