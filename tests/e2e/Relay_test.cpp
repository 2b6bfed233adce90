// Relays, text fan-outs, the record fan-out and SENDTO_SMS, against the real server.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "RelayFixture.h"
#include "common/CodePage.h"
#include "server/protocol/BodyKind.h"

namespace orvane::test::relay {
namespace {

using protocol::Record;

// The NUL-terminated decimal length field at an offset of a record's fixed part.
std::string lengthField(const Record& r, std::size_t offset) {
    // Reads from the offset up to the first NUL byte. For a field that starts "4\0", the result is
    // "4", so callers compare against decimal text without the terminator.
    return std::string(r.fixed().c_str() + offset);
}

using Relay = RelayTest;

// Tail 0 is the recipient list, and tail 3 is the text in the wire code page. The server sends
// each listed user a MEMO_COMMAND whose tail 0 is that user's own id plus NUL.
TEST_F(Relay, MessageRecordReachesEachListedUserAsMemoWithItsOwnName) {
    Record message = Record::blank(protocol::kKindMessage);
    ASSERT_TRUE(message.setTail(0, "lee;park;"));
    ASSERT_TRUE(message.setTail(3, CodePage::toWire("회의 자료입니다")));
    ASSERT_TRUE(kim_->raw().sendRecord(REQUEST_FILETRANSFER, message));

    // Binds each client to the id it must find in its own copy, so a failure names the recipient.
    for (auto [client, id] : {std::pair{lee_.get(), "lee"}, std::pair{park_.get(), "park"}}) {
        std::optional<ReceivedPacket> p = client->waitFor(MEMO_COMMAND);
        ASSERT_TRUE(p) << id;
        ASSERT_TRUE(p->record) << id;
        EXPECT_EQ(p->header.kind, protocol::kKindMessage);
        // The list is replaced, not trimmed: "lee;park;" becomes "lee\0" for lee and "park\0" for
        // park, NUL included.
        EXPECT_EQ(p->record->tail(0), std::string(id) + '\0');
        // The length field at byte 97 counts the id and its NUL. For "lee" that is 3+1 = "4", and
        // for "park" it is 4+1 = "5".
        EXPECT_EQ(lengthField(*p->record, 97), std::to_string(std::strlen(id) + 1));
        EXPECT_EQ(CodePage::toUtf8(p->record->tail(3)), "회의 자료입니다");
    }
    EXPECT_TRUE(server_.waitForLog("멀티메세지 전송"));
    EXPECT_TRUE(server_.waitForLog("After BASE *pstSendBase = (BASE *)pData->CopyStruct", 2));
}

// Only the name before the first ';' is taken. Without a final ';', "park" is never read as a
// recipient.
TEST_F(Relay, ListWithoutFinalSemicolonReachesOnlyTheFirstUser) {
    Record message = Record::blank(protocol::kKindMessage);
    ASSERT_TRUE(message.setTail(0, "lee;park"));
    ASSERT_TRUE(kim_->raw().sendRecord(REQUEST_FILETRANSFER, message));
    ASSERT_TRUE(lee_->waitFor(MEMO_COMMAND));
    // kim's probe ensures that whatever kim's record made the server queue is queued. park's probe
    // then returns all of it, so an absent MEMO_COMMAND proves park got none.
    untilProbe(*kim_);
    EXPECT_FALSE(holds(untilProbe(*park_), MEMO_COMMAND));
}

// Tail 1 and tail 2 are two recipient lists. Byte 54 of the fixed part tells each recipient which
// list named it: 0 for tail 1 and 1 for tail 2.
TEST_F(Relay, FileTransferTellsEachRecipientWhichListNamedIt) {
    Record transfer = Record::blank(protocol::kKindFileTransfer);
    // Set to a value the server never writes, so the expectations below show it was overwritten
    // per recipient.
    transfer.fixed()[54] = 9;
    ASSERT_TRUE(transfer.setTail(0, "report.pdf"));
    ASSERT_TRUE(transfer.setTail(1, "lee;"));
    ASSERT_TRUE(transfer.setTail(2, "park;"));
    ASSERT_TRUE(kim_->raw().sendRecord(REQUEST_FILETRANSFER, transfer));

    std::optional<ReceivedPacket> toLee = lee_->waitFor(REQUEST_FILETRANSFER);
    ASSERT_TRUE(toLee && toLee->record);
    EXPECT_EQ(toLee->record->fixed()[54], 0);
    // Only the list that named the recipient becomes its id plus NUL. The other list arrives as
    // the sender wrote it.
    EXPECT_EQ(toLee->record->tail(1), std::string("lee\0", 4));
    EXPECT_EQ(toLee->record->tail(2), "park;");
    EXPECT_EQ(toLee->record->tail(0), "report.pdf");

    std::optional<ReceivedPacket> toPark = park_->waitFor(REQUEST_FILETRANSFER);
    ASSERT_TRUE(toPark && toPark->record);
    EXPECT_EQ(toPark->record->fixed()[54], 1);
    EXPECT_EQ(toPark->record->tail(1), "lee;");
    EXPECT_EQ(toPark->record->tail(2), std::string("park\0", 5));
    // The length field at byte 70 goes with tail 2 here. "park\0" is 5 bytes.
    EXPECT_EQ(lengthField(*toPark->record, 70), "5");
}

// choi is not among the fixture's logged-in users. The failed lookup for choi is only logged, and
// the next name, lee, is still served.
TEST_F(Relay, InvitationRecordGoesOutAsInviteChattingAndAbsentUsersAreLogged) {
    Record invitation = Record::blank(protocol::kKindInvitation);
    ASSERT_TRUE(invitation.setTail(0, "choi;lee;"));
    ASSERT_TRUE(kim_->raw().sendRecord(REQUEST_FILETRANSFER, invitation));
    std::optional<ReceivedPacket> p = lee_->waitFor(INVITE_CHATTING);
    ASSERT_TRUE(p && p->record);
    EXPECT_EQ(p->header.kind, protocol::kKindInvitation);
    EXPECT_EQ(p->record->tail(0), std::string("lee\0", 4));
    EXPECT_TRUE(server_.waitForLog("choi의 사용자 Socket검색 실패"));
}

// The first field names the target. The text reaches that user byte for byte, with the same
// command code.
TEST_F(Relay, RelayCommandReachesTheNamedUserUnchanged) {
    const std::string text = "|lee|kim|방123|귓속말|";
    ASSERT_TRUE(kim_->sendText(GROUP_EARSET, text));
    EXPECT_TRUE(waitForText(*lee_, GROUP_EARSET, text));
    // Another code of the same relay keeps its code.
    ASSERT_TRUE(kim_->sendText(103, "|park|answer|"));
    EXPECT_TRUE(waitForText(*park_, 103, "|park|answer|"));
}

// Nothing goes back to kim, which the empty probe result shows. No send of GROUP_EARSET appears in
// the log either.
TEST_F(Relay, RelayToAnOfflineUserOnlyLogsTheLookup) {
    ASSERT_TRUE(kim_->sendText(GROUP_EARSET, "|choi|kim|x|"));
    EXPECT_TRUE(server_.waitForLog("choi의 사용자 Socket검색 실패"));
    EXPECT_TRUE(untilProbe(*kim_).empty());
    EXPECT_EQ(countOf(server_.logText(), "SendBufferStructure(GROUP_EARSET)"), 0u);
}

// The leading count and ";"-list are stripped before fan-out. Every listed user gets the rest,
// sender included.
TEST_F(Relay, ChatLineReachesTheSenderButInvitationDoesNot) {
    ASSERT_TRUE(kim_->sendText(GROUP_CHATMSG, "|3|;kim;lee;park|room7|kim|안녕|0|"));
    for (TestClient* c : {kim_.get(), lee_.get(), park_.get()}) {
        EXPECT_TRUE(waitForText(*c, GROUP_CHATMSG, "|room7|kim|안녕|0|"));
    }

    // Each invitee gets the count rewritten to 1 and the list reduced to its own id, while the
    // trailing fields stay as sent.
    ASSERT_TRUE(kim_->sendText(INVITE_CHATTING, "|room7|kim|제목|3|;kim;lee;park|a|b|c|d|e|"));
    EXPECT_TRUE(waitForText(*lee_, INVITE_CHATTING, "|room7|kim|제목|1|lee|a|b|c|d|e|"));
    EXPECT_TRUE(waitForText(*park_, INVITE_CHATTING, "|room7|kim|제목|1|park|a|b|c|d|e|"));
    // The inviter's own id is in the list but yields no copy back to kim.
    EXPECT_FALSE(holds(untilProbe(*kim_), INVITE_CHATTING));
}

// The second field names lee while kim is the sender, so neither request is relayed. Both are
// checked on park after kim's probe has shown they were handled.
TEST_F(Relay, InvitationInTheNameOfAnotherUserIsIgnored) {
    ASSERT_TRUE(kim_->sendText(INVITE_CHATTING, "|room7|lee|제목|1|;park|a|b|c|d|e|"));
    ASSERT_TRUE(kim_->sendText(REQUEST_VIDEOMEET, "|m1|lee|1|;park|f5|f6|f7|f8|f9|"));
    untilProbe(*kim_);
    std::vector<ReceivedPacket> atPark = untilProbe(*park_);
    EXPECT_FALSE(holds(atPark, INVITE_CHATTING));
    EXPECT_FALSE(holds(atPark, INVITE_VIDEOMEET));
}

// The count and list are dropped, and the fields are reordered: meeting id, f5, f6, inviter, f7,
// f8, f9. kim, though listed, gets nothing.
TEST_F(Relay, VideoMeetingRequestBecomesInvitationWithoutTheInviter) {
    ASSERT_TRUE(kim_->sendText(REQUEST_VIDEOMEET, "|m1|kim|2|;kim;lee|f5|f6|f7|f8|f9|"));
    EXPECT_TRUE(waitForText(*lee_, INVITE_VIDEOMEET, "|m1|f5|f6|kim|f7|f8|f9|"));
    EXPECT_FALSE(holds(untilProbe(*kim_), INVITE_VIDEOMEET));
}

TEST_F(Relay, NewChatRoomAndFileAnswerFollowTheIdsInsideTheRecord) {
    // Byte 10 is a marker, so the comparison below shows the whole fixed part arrived unchanged.
    Record room = Record::blank(6);  // 898 fixed bytes: the target sits at byte 140
    std::memcpy(room.fixed().data() + 140, "lee", 3);
    room.fixed()[10] = 'R';
    ASSERT_TRUE(kim_->raw().sendRecord(NEW_CHATTINGROOM, room));
    std::optional<ReceivedPacket> p = lee_->waitFor(NEW_CHATTINGROOM);
    ASSERT_TRUE(p && p->record);
    EXPECT_EQ(p->record->fixed(), room.fixed());
    EXPECT_TRUE(server_.waitForLog("lee의 새 채팅방 요청메세지"));

    // A record too short to name a target is not relayed.
    Record shortRoom = Record::blank(1);  // 117 bytes
    // Its rejection is only seen at the end, where the log count of chat-room requests stays 1.
    ASSERT_TRUE(kim_->raw().sendRecord(NEW_CHATTINGROOM, shortRoom));

    Record answer = Record::blank(protocol::kKindFileTransfer);
    // For FILETRANSFER_ANSWER the target is tail 1, here kim with its NUL.
    ASSERT_TRUE(answer.setTail(1, std::string("kim\0", 4)));
    ASSERT_TRUE(answer.setTail(0, "ok"));
    ASSERT_TRUE(lee_->raw().sendRecord(FILETRANSFER_ANSWER, answer));
    std::optional<ReceivedPacket> back = kim_->waitFor(FILETRANSFER_ANSWER);
    ASSERT_TRUE(back && back->record);
    EXPECT_EQ(back->record->tail(0), "ok");

    // Both probes ensure the short record and the answer were fully handled before the log is
    // counted.
    untilProbe(*kim_);
    untilProbe(*lee_);
    EXPECT_EQ(countOf(server_.logText(), "의 새 채팅방 요청메세지"), 1u);
}

// The outbox line keeps the name, the numbers reduced to digits ("010-1234-5678" becomes
// "01012345678"), the text and the timestamp, all tab-separated.
TEST_F(Relay, SmsRequestIsSpooledWithCleanNumbers) {
    ASSERT_TRUE(kim_->sendText(
        SENDTO_SMS, "|kim|김민준|010-1234-5678|011 222 3333|내일 회의 10시|200107310905|"));
    // In another user's name: not handed over.
    ASSERT_TRUE(kim_->sendText(SENDTO_SMS, "|lee|이서연|010-9|010-9|가짜|200107310905|"));
    EXPECT_TRUE(untilProbe(*kim_).empty());  // no reply to the requester
    std::filesystem::path outbox = server_.home() / "sms" / "outbox.txt";
    // The outbox may be written after the probe returns, so the test polls until it is non-empty.
    ASSERT_TRUE(waitUntil([&] { return !readFile(outbox).empty(); }));
    // Exact equality also proves the request in lee's name added no line.
    EXPECT_EQ(readFile(outbox), "김민준\t01012345678\t0112223333\t내일 회의 10시\t200107310905\n");
}

}  // namespace
}  // namespace orvane::test::relay
