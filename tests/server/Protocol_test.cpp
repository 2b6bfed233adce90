// The wire format: header, records, messages, web-gateway header, command table, framing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/net/SocketErrorText.h"
#include "server/net/MessengerFraming.h"
#include "server/protocol/BASE.h"
#include "server/protocol/CommandTable.h"
#include "server/protocol/Messages.h"
#include "server/protocol/Record.h"
#include "server/protocol/WebHeader.h"

namespace {

using namespace orvane::protocol;
using orvane::net::FrameStatus;

// Cuts a fixed-width field out of a packed packet and stops it at its first NUL, so a length field
// holding "8" followed by NULs compares as "8"; a field with no NUL comes back whole at its width.
std::string field(const std::string& packed, std::size_t offset, std::size_t width) {
    std::string f = packed.substr(offset, width);
    return f.substr(0, f.find('\0'));
}

// An ST_TEXT body whose count is n and whose bytes are given.
std::string textBody(std::size_t n, const std::string& bytes) {
    // The count sits in an 8-byte zero-filled field ahead of the bytes, written from n and not
    // from bytes.size(), so cases can make the two disagree; textBody(5, "hello") gives "5", seven
    // NULs, then "hello".
    std::string body(8, '\0');
    std::string digits = std::to_string(n);
    std::memcpy(body.data(), digits.data(), digits.size());
    return body + bytes;
}

}  // namespace

// Layout shown by the offsets: byte 0 holds 1, byte 1 the kind, bytes 2–12 the 11-byte decimal
// length, bytes 13–53 the 41-byte server name, 54 bytes in all; kind 0xFF marks a packet with no
// body.
TEST(WireFormat, JustCommandIsExactly54BytesWithLengthZeroAndKindFF) {
    std::string p = pack(justCommandHeader(ENDSERVICE, "srv"), nullptr, "srv");
    ASSERT_EQ(p.size(), 54u);
    EXPECT_EQ(static_cast<unsigned char>(p[0]), 1);
    EXPECT_EQ(static_cast<unsigned char>(p[1]), 0xFF);
    EXPECT_EQ(field(p, 2, 11), "0");
    EXPECT_EQ(field(p, 13, 41), "srv");
    EXPECT_EQ(p.substr(3, 10), std::string(10, '\0'));  // zeros after the terminator
}

// An empty text still carries its 8-byte count field, so the length reads 8, the packet is 54 + 8
// = 62 bytes and the count reads 0.
TEST(WireFormat, EmptyTextMessageHasKind22Length8AndCountZero) {
    TextMessage m = textMessage(RECEIVE_ERRORCODE, "", "srv");
    std::string p = pack(m.header, &m.body, "srv");
    ASSERT_EQ(p.size(), 62u);
    EXPECT_EQ(static_cast<unsigned char>(p[1]), 22);
    EXPECT_EQ(field(p, 2, 11), "8");
    EXPECT_EQ(field(p, 54, 8), "0");
}

// Length 15 is the 8-byte count field plus the 7 text bytes, and the count is 7 because no NUL is
// added. The name handed to textMessage is replaced by the one pack receives; 50 characters are
// cut to 40.
TEST(WireFormat, TextMessageCountsNoNulAndPackStampsServerName) {
    TextMessage m = textMessage(RECEIVE_ERRORCODE, "|27|11|", "ignored");
    std::string p = pack(m.header, &m.body, std::string(50, 'n'));
    EXPECT_EQ(field(p, 2, 11), "15");
    EXPECT_EQ(field(p, 54, 8), "7");
    EXPECT_EQ(p.substr(62), "|27|11|");
    EXPECT_EQ(field(p, 13, 41), std::string(40, 'n'));  // cut to 40, NUL kept
}

TEST(WireFormat, ReceivedTextEndsAtFirstNulInsideItsCount) {
    struct Case {
        std::string body;
        std::string text;
    } cases[] = {
        {textBody(5, "hello"), "hello"},                    // no NUL: exactly the counted bytes
        {textBody(6, std::string("hello\0", 6)), "hello"},  // count includes a trailing NUL
        {textBody(5, std::string("he\0lo", 5)), "he"},      // NUL in the middle ends it
        {textBody(3, "hello"), "hel"},                      // bytes past the count are not text
    };
    for (const Case& c : cases) {
        // Kind 22 is parsed as a text record; text() and textOfBody must agree on every case.
        auto r = Record::parse(22, c.body);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->text(), c.text);
        // The dispatcher reads text bodies in place; it must see the very same text.
        EXPECT_EQ(textOfBody(22, c.body), std::optional<std::string_view>(c.text));
    }
    // A kind 12 body is read with the same count-then-bytes layout as kind 22.
    auto alt = Record::parse(12, textBody(2, "ab"));
    ASSERT_TRUE(alt.has_value());
    EXPECT_EQ(alt->text(), "ab");
}

// A kind 3 body has a 124-byte fixed part; with every tail empty nothing follows it, so the length
// field reads "124".
TEST(WireFormat, KindThreeWithEmptyTailsPacksTo54Plus124) {
    Record r = Record::blank(3);
    BASE h = justCommandHeader(MEMO_COMMAND, "");
    h.kind = 3;
    std::string p = pack(h, &r, "srv");
    EXPECT_EQ(p.size(), 54u + 124u);
    EXPECT_EQ(field(p, 2, 11), "124");
}

TEST(WireFormat, TailsAreCopiedByCountAndParseBackIntoTheirOwnBuffers) {
    Record r = Record::blank(9);
    ASSERT_TRUE(r.setTail(0, std::string("a\0b", 3)));  // a NUL inside a tail is kept
    ASSERT_TRUE(r.setTail(1, "kim;lee;"));
    ASSERT_TRUE(r.setTail(2, ""));
    r.fixed()[54] = '1';
    // The kind 9 fixed part is 88 bytes; the tails add 3 ("a", NUL, "b") + 8 + 0, giving 99.
    EXPECT_EQ(r.size(), 88u + 3u + 8u);
    std::string wire;
    r.appendWire(wire);
    auto back = Record::parse(9, wire);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fixed(), r.fixed());
    EXPECT_EQ(back->tail(0), std::string("a\0b", 3));
    EXPECT_EQ(back->tail(1), "kim;lee;");
    EXPECT_EQ(back->tail(2), "");

    // CopyStruct yields a record with its own tail buffers, so changing the copy leaves back as it
    // was.
    Record copy = CopyStruct(*back);
    copy.setTail(1, "park;");
    EXPECT_EQ(back->tail(1), "kim;lee;");  // a deep copy
}

TEST(WireFormat, UnparsableBodiesAreRefused) {
    // A zeroed kind 3 fixed part whose length field at offset 97 announces 4 tail bytes: followed
    // by "ab" the tail overruns the body, followed by "kim;" it fits exactly and parses.
    std::string kind3(124, '\0');
    std::memcpy(kind3.data() + 97, "4", 1);  // announces a 4-byte recipient list
    struct Case {
        const char* what;
        std::uint8_t kind;
        std::string body;
    } cases[] = {
        {"kind above 22", 23, "x"},
        {"kind 20 with bytes", 20, "x"},
        {"shorter than the fixed part", 1, std::string(116, 'x')},
        {"tail beyond the body", 3, kind3 + "ab"},
        {"negative tail length", 22, textBody(0, "").replace(0, 2, "-1")},
    };
    for (const Case& c : cases) {
        // Record::parse and textOfBody must refuse the same bodies, so the in-place reader never
        // accepts what the full parser rejects.
        EXPECT_FALSE(Record::parse(c.kind, c.body).has_value()) << c.what;
        EXPECT_FALSE(textOfBody(c.kind, c.body).has_value()) << c.what;
    }
    EXPECT_TRUE(Record::parse(3, kind3 + "kim;").has_value());
    // Kind 20 accepts only an empty body; the single byte "x" is refused above.
    EXPECT_TRUE(Record::parse(20, "").has_value());
}

TEST(WireFormat, HeaderLengthDecoding) {
    struct Case {
        const char* field;
        long long value;
    } cases[] = {{"124", 124}, {"abc", 0}, {"", 0}, {"12x4", 12}, {" 7", 7}, {"-5", -5}};
    // Decoding takes the leading digits, allowing a leading space and a minus sign, and stops at
    // the first other character: "12x4" gives 12, while "abc" and the empty field give 0.
    for (const Case& c : cases) {
        BASE h;
        h.kind = 3;
        std::memcpy(h.length.data(), c.field, std::strlen(c.field));
        EXPECT_EQ(h.decodedLength(), c.value) << c.field;
    }
}

TEST(WireFormat, WebGatewayHeaderBecomesABase) {
    // The gateway header has three '?'-separated decimal fields, command, kind and body length, so
    // "006", "022" and "0010" become 6, 22 and 10; the server name is supplied by the caller.
    const char* header = "006?022?0010";
    EXPECT_EQ(webBodyLength(header), 10u);
    BASE b = webHeaderToBase(header, "srv");
    EXPECT_EQ(b.command, 6);
    EXPECT_EQ(b.kind, 22);
    EXPECT_EQ(b.decodedLength(), 10);
    EXPECT_EQ(b.serverNameView(), "srv");
}

TEST(CommandTable, NamesAsSpeltAndReservedCodesEmpty) {
    EXPECT_EQ(commandName(0), "STARTSERVICE");
    EXPECT_EQ(commandName(20), "ADMIN_ATHENTICATION");
    EXPECT_EQ(commandName(44), "CHEKC_NEWPUBLICREGISTERID");
    EXPECT_EQ(commandName(103), "ANSWER_VIDEOMEETING");
    // Codes 104 and 106, and values outside the table such as 200 and -1, yield an empty name.
    EXPECT_EQ(commandName(104), "");
    EXPECT_EQ(commandName(106), "");
    EXPECT_EQ(commandName(200), "");
    EXPECT_EQ(commandName(-1), "");
}

TEST(Framing, MessengerPacketsAreCutByTheirHeader) {
    orvane::server::MessengerFraming f;
    TextMessage m = textMessage(3, "hello", "");
    std::string p = pack(m.header, &m.body, "");
    // Twenty bytes do not hold a whole header, and 54 bytes hold the header but not its body; both
    // report NeedMore.
    EXPECT_EQ(f.check(p.substr(0, 20), 1000).status, FrameStatus::NeedMore);
    EXPECT_EQ(f.check(p.substr(0, 54), 1000).status, FrameStatus::NeedMore);
    // Bytes after the packet are left for the next check: size reports only the first packet, 54 +
    // 13.
    auto whole = f.check(p + "next", 1000);
    EXPECT_EQ(whole.status, FrameStatus::Complete);
    EXPECT_EQ(whole.size, p.size());
    EXPECT_EQ(f.check(p, 5).status, FrameStatus::TooLarge);  // body of 13 > 5

    std::string just = pack(justCommandHeader(3, ""), nullptr, "");
    // Byte 2 is the first byte of the length field; with kind 0xFF the frame is 54 bytes whatever
    // that field holds.
    just[2] = '9';  // kind 0xFF: the length field is not read
    EXPECT_EQ(f.check(just, 1000).size, 54u);
    std::string negative = p;
    // A negative length is reported as TooLarge rather than as a short frame or NeedMore.
    std::memcpy(negative.data() + 2, "-20\0", 4);
    EXPECT_EQ(f.check(negative, 1000).status, FrameStatus::TooLarge);
}

TEST(SocketErrorText, LinuxErrorsUseTheWindowsSocketsTexts) {
    using orvane::net::socketErrorCode;
    using orvane::net::socketErrorText;
    // socketErrorCode maps a Linux errno to its Windows Sockets number, whose text is then
    // returned.
    EXPECT_EQ(socketErrorText(socketErrorCode(ECONNRESET)), "Connection reset by peer. ");
    EXPECT_EQ(socketErrorText(socketErrorCode(EAGAIN)), "Resource temporarily unavailable. ");
    EXPECT_EQ(socketErrorText(socketErrorCode(EADDRINUSE)), "이미 대기중인 Socket이 있습니다.");
    // 10060 and a mapped ENOENT get the fallback text, as does any code without an entry.
    EXPECT_EQ(socketErrorText(10060), "Canot Found Error Message");
    EXPECT_EQ(socketErrorText(socketErrorCode(ENOENT)), "Canot Found Error Message");
    // A std::error_code in the system category is accepted directly, without a call to
    // socketErrorCode.
    EXPECT_EQ(socketErrorText(std::error_code(EPIPE, std::system_category())),
              "Cannot send after socket shutdown. ");
}

// A text passed on unchanged goes out with the received body under our header: the bytes must
// be those packing the text would give. Bodies written any other way are packed afresh.
TEST(WireFormat, AReceivedTextBodyIsForwardedOnlyWhenItIsWhatWeWouldPack) {
    // The text is 35 bytes and includes two non-ASCII bytes, so the count field reads "35".
    const std::string text = "|x|kim|\xb1\xe8|lee|5|6|7|d|9|memo|11|12|";
    // Builds a client packet of the given kind whose length field matches the body exactly, as a
    // peer would send it.
    auto received = [](std::uint8_t kind, const std::string& body) {
        BASE h = justCommandHeader(MEMO_COMMAND, "client");
        h.kind = kind;
        h.setLength(body.size());
        std::string p(kBaseSize, '\0');
        h.toBytes(p.data());
        return p + body;
    };
    std::string packet = received(22, textBody(text.size(), text));
    // view is the text itself, taken just after the header and the 8-byte count field.
    std::string_view view = std::string_view(packet).substr(kBaseSize + 8);
    auto body = forwardableBody(view, packet);
    ASSERT_TRUE(body.has_value());
    // Our own packing of the same text, under our header and server name, must match byte for byte
    // the forwarded header plus body.
    TextMessage ours = textMessage(MEMO_COMMAND, view, "server");
    BASE h = ours.header;
    h.setLength(body->size());
    std::string forwarded(kBaseSize, '\0');
    h.toBytes(forwarded.data());
    forwarded += *body;
    EXPECT_EQ(forwarded, pack(ours.header, &ours.body, "server"));

    struct Case {
        const char* what;
        std::string packet;
    };
    // Each packet holds the same text but differs from what packing would give: a different kind,
    // the count written as "0035", or bytes left after the text.
    const Case others[] = {
        {"kind 12", received(12, textBody(text.size(), text))},
        {"count written with leading zeros",
         received(22, "00" + textBody(text.size(), text).substr(0, 6) + text)},
        {"bytes after the text", received(22, textBody(text.size(), text) + "zz")},
    };
    for (const Case& c : others) {
        std::string_view t = std::string_view(c.packet).substr(kBaseSize + 8, text.size());
        EXPECT_FALSE(forwardableBody(t, c.packet).has_value()) << c.what;
    }
}
