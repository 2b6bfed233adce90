// The web listener's codec without a socket: framing, frames turned into messages with the
// close code each fault earns, the upgrade, and the page's JSON requests.

#include <gtest/gtest.h>

#include <string>

#include "server/web/Handshake.h"
#include "server/web/HttpRequest.h"
#include "server/web/MessageReader.h"
#include "server/web/WebFraming.h"
#include "server/web/WebRequest.h"
#include "server/web/WebSocketFrame.h"

namespace orvane::web {
namespace {

// A client frame: masked unless told otherwise, with the first byte given whole.
std::string clientFrame(std::uint8_t first, std::string_view payload, bool masked = true) {
    std::string f = encodeFrame(Opcode::Text, payload);  // server form: length encoding right
    f[0] = static_cast<char>(first);
    // Unmasked frames keep the server form with only the first byte replaced, so the reader can be
    // shown a frame a client must never send.
    if (!masked) {
        return f;
    }
    // The header is the frame size minus the payload: 2, 4 or 10 bytes. For the 300-byte payload
    // below it is 4, and the masked result is 4 + 4 + 300 = 308 bytes.
    std::size_t head = f.size() - payload.size();
    const std::uint8_t mask[4] = {0x37, 0xFA, 0x21, 0x3D};
    // Sets the mask bit in the second byte; the length bits under it stay as encodeFrame wrote
    // them.
    f[1] = static_cast<char>(static_cast<std::uint8_t>(f[1]) | 0x80);
    std::string out = f.substr(0, head);
    out.append(reinterpret_cast<const char*>(mask), 4);
    // Each payload byte is XORed with the mask byte at its position modulo 4, the form a client
    // sends.
    for (std::size_t i = 0; i < payload.size(); ++i) {
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]));
    }
    return out;
}

// Puts the close code in network byte order ahead of the reason; for 1001 the two bytes are 3 and
// 233.
std::string closePayload(std::uint16_t code, std::string_view reason = {}) {
    std::string p{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return p + std::string(reason);
}

TEST(WebFraming, CutsRequestHeadsAndFramesAndRefusesOversized) {
    WebFraming framing;
    std::string head = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // A request head ends at the blank line, and the reported size covers only the head, leaving
    // the trailing junk for what follows.
    EXPECT_EQ(framing.check(head + "junk", 100).status, net::FrameStatus::Complete);
    EXPECT_EQ(framing.check(head + "junk", 100).size, head.size());
    EXPECT_EQ(framing.check("GET / HTTP/1.1\r\nHost", 100).status, net::FrameStatus::NeedMore);
    // A head that grows past kMaxRequestHead without its blank line is refused instead of waited
    // on.
    EXPECT_EQ(framing.check("GET " + std::string(kMaxRequestHead, 'a'), 100).status,
              net::FrameStatus::TooLarge);

    std::string frame = clientFrame(0x81, std::string(300, 'x'));
    // Prefixes of 0, 1 and 3 bytes stop inside the header, and one byte short stops inside the
    // payload; each must ask for more.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, frame.size() - 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(framing.check(std::string_view(frame).substr(0, n), 1000).status,
                  net::FrameStatus::NeedMore);
    }
    EXPECT_EQ(framing.check(frame + "x", 1000).size, frame.size());
    // The second argument bounds the payload, so 300 bytes against 299 is refused from the header
    // alone.
    EXPECT_EQ(framing.check(frame, 299).status, net::FrameStatus::TooLarge);
    // A 64-bit length with the top bit set, or in a longer form than needed: refused.
    std::string huge("\x81\xFF\x80\x00\x00\x00\x00\x00\x00\x00", 10);
    EXPECT_EQ(framing.check(huge, 1000).status, net::FrameStatus::TooLarge);
    // 0xFE is the mask bit plus the 16-bit length marker, yet a length of 5 would fit the one-byte
    // form.
    std::string longForm = std::string("\x81\xFE\x00\x05", 4);
    EXPECT_EQ(framing.check(longForm, 1000).status, net::FrameStatus::TooLarge);
}

// Each case feeds its frames to a reader bounded at 300 bytes, stops at the first failure and
// checks its close code; if every frame passed, the kind check would fail.
TEST(MessageReader, BadFramesGetTheirCloseCodes) {
    struct Case {
        const char* what;
        std::vector<std::string> frames;
        std::uint16_t code;
    };
    // Doubled in one frame or split across two fragments, the 200 bytes make a 400-byte message,
    // over the reader's 300-byte bound.
    std::string big(200, 'a');
    // First bytes combine FIN (0x80), the reserved bits and the opcode: 0x09 is a ping without
    // FIN, 0x01 a text fragment that expects more, 0x80 a final continuation.
    const std::vector<Case> cases = {
        {"unmasked", {clientFrame(0x81, "hi", false)}, kCloseProtocolError},
        {"reserved bit", {clientFrame(0xC1, "hi")}, kCloseProtocolError},
        {"unknown data opcode", {clientFrame(0x83, "hi")}, kCloseProtocolError},
        {"unknown control opcode", {clientFrame(0x8B, "")}, kCloseProtocolError},
        {"fragmented ping", {clientFrame(0x09, "")}, kCloseProtocolError},
        {"long ping", {clientFrame(0x89, std::string(126, 'p'))}, kCloseProtocolError},
        {"continuation first", {clientFrame(0x80, "hi")}, kCloseProtocolError},
        {"text inside a message",
         {clientFrame(0x01, "a"), clientFrame(0x81, "b")},
         kCloseProtocolError},
        {"binary", {clientFrame(0x82, "hi")}, kCloseUnsupportedData},
        {"not UTF-8", {clientFrame(0x81, "\xC3\x28")}, kCloseInvalidPayload},
        {"surrogate", {clientFrame(0x81, "\xED\xA0\x80")}, kCloseInvalidPayload},
        {"overlong", {clientFrame(0x81, "\xC0\xAF")}, kCloseInvalidPayload},
        {"UTF-8 split across fragments is fine, cut at the end is not",
         {clientFrame(0x01, "\xED\x95"), clientFrame(0x80, "\x9C\xE2")},
         kCloseInvalidPayload},
        {"too big in one frame", {clientFrame(0x81, big + big)}, kCloseTooBig},
        {"too big in fragments", {clientFrame(0x01, big), clientFrame(0x80, big)}, kCloseTooBig},
        {"close with one byte", {clientFrame(0x88, "x")}, kCloseProtocolError},
        {"close with a reserved code",
         {clientFrame(0x88, closePayload(1005))},
         kCloseProtocolError},
        {"close with a bad reason",
         {clientFrame(0x88, closePayload(1000, "\xFF"))},
         kCloseInvalidPayload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageReader reader(300);
        ReadResult r;
        for (const std::string& f : c.frames) {
            r = reader.take(f);
            if (r.kind == ReadResult::Kind::Fail) {
                break;
            }
        }
        EXPECT_EQ(r.kind, ReadResult::Kind::Fail);
        EXPECT_EQ(r.code, c.code);
    }
}

TEST(MessageReader, JoinsFragmentsAroundControlFramesAndAnswersClose) {
    MessageReader reader(1000);
    // A first text fragment yields nothing until its final continuation arrives.
    EXPECT_EQ(reader.take(clientFrame(0x01, "안")).kind, ReadResult::Kind::Nothing);
    // Control frames may arrive between fragments: the ping is reported at once with its payload
    // while the text message stays pending.
    ReadResult ping = reader.take(clientFrame(0x89, "p1"));
    EXPECT_EQ(ping.kind, ReadResult::Kind::Ping);
    EXPECT_EQ(ping.payload, "p1");
    EXPECT_EQ(reader.take(clientFrame(0x8A, "")).kind, ReadResult::Kind::Nothing);
    // The final continuation joins both fragments into one message.
    ReadResult message = reader.take(clientFrame(0x80, "녕"));
    EXPECT_EQ(message.kind, ReadResult::Kind::Message);
    EXPECT_EQ(message.payload, "안녕");
    // Exactly at the bound is still a message.
    EXPECT_EQ(reader.take(clientFrame(0x81, std::string(1000, 'x'))).kind,
              ReadResult::Kind::Message);

    // A close without payload reports kCloseNormal; a close with a payload reports the peer's own
    // code.
    ReadResult bare = reader.take(clientFrame(0x88, ""));
    EXPECT_EQ(bare.kind, ReadResult::Kind::Close);
    EXPECT_EQ(bare.code, kCloseNormal);
    ReadResult away = MessageReader(10).take(clientFrame(0x88, closePayload(1001, "bye")));
    EXPECT_EQ(away.kind, ReadResult::Kind::Close);
    EXPECT_EQ(away.code, 1001);
}

// The sizes straddle the length forms: up to 125 fits a 2-byte header, 126 to 65535 take a 16-bit
// length (4 bytes), and larger sizes a 64-bit length (10 bytes).
TEST(WebSocketFrame, ServerFramesUseTheShortestLength) {
    for (std::size_t n : {std::size_t{0}, std::size_t{125}, std::size_t{126}, std::size_t{65535},
                          std::size_t{65536}}) {
        SCOPED_TRACE(n);
        std::string f = encodeFrame(Opcode::Text, std::string(n, 'z'));
        FrameHeader h;
        ASSERT_EQ(readFrameHeader(f, h), HeaderStatus::Good);
        EXPECT_TRUE(h.fin);
        EXPECT_FALSE(h.masked);
        EXPECT_EQ(h.payloadLength, n);
        EXPECT_EQ(h.headerSize, n < 126 ? 2u : n <= 65535 ? 4u : 10u);
    }
    // A control frame payload is capped at 125 bytes, so the 200-byte reason is cut to give 2 +
    // 125 bytes, with the code big-endian in the two bytes after the header.
    std::string c = closeFrame(kCloseTooBig, std::string(200, 'r'));
    EXPECT_EQ(c.size(), 2u + 125u);
    EXPECT_EQ(static_cast<std::uint8_t>(c[2]), 0x03);
    EXPECT_EQ(static_cast<std::uint8_t>(c[3]), 0xF1);
}

// Adds the blank line that ends a head, and returns an empty request when parsing fails so the
// calling test goes on to report its own check too.
HttpRequest request(std::string head) {
    std::optional<HttpRequest> r = HttpRequest::parse(head + "\r\n");
    EXPECT_TRUE(r.has_value());
    return r.value_or(HttpRequest{});
}

TEST(Handshake, UpgradesOnlyAWellFormedRequestFromTheOwnOrigin) {
    // The accept value is derived from the client's key alone, and the upgrade response must carry
    // it in Sec-WebSocket-Accept.
    EXPECT_EQ(acceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const std::string good =
        "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUpgrade: websocket\r\n"
        "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        "Sec-WebSocket-Version: 13\r\n";
    // Accepted origins are the page's own, plain http with the Host value, plus those listed here.
    OriginRule rule{false, {"https://chat.example"}};
    HandshakeResult ok = answerUpgrade(request(good + "Origin: http://127.0.0.1:8080\r\n"), rule);
    EXPECT_TRUE(ok.upgraded);
    EXPECT_NE(ok.response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
              std::string::npos);
    EXPECT_TRUE(answerUpgrade(request(good + "Origin: https://chat.example\r\n"), rule).upgraded);

    struct Case {
        const char* what;
        std::string head;
        const char* status;
    };
    // Origin problems give 403, an unsupported version 426 and a malformed upgrade 400.
    const std::vector<Case> refused = {
        {"foreign origin", good + "Origin: http://evil.example\r\n", "403"},
        {"no origin", good, "403"},
        {"https origin for a plain page", good + "Origin: https://127.0.0.1:8080\r\n", "403"},
        {"old version",
         "GET /ws HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n"
         "Origin: http://h\r\n",
         "426"},
        {"bad key",
         "GET /ws HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: short\r\nSec-WebSocket-Version: 13\r\nOrigin: http://h\r\n",
         "400"},
        {"no upgrade", "GET /ws HTTP/1.1\r\nHost: h\r\nOrigin: http://h\r\n", "400"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        HandshakeResult r = answerUpgrade(request(c.head), rule);
        EXPECT_FALSE(r.upgraded);
        // Characters 9 to 11 of a status line such as "HTTP/1.1 403 ..." are the status code.
        EXPECT_EQ(r.response.substr(9, 3), c.status);
    }
    // A plain request for another path gets an empty response, while a bare request to /ws is
    // refused with 400.
    EXPECT_TRUE(answerUpgrade(request("GET /index.html HTTP/1.1\r\n"), rule).response.empty());
    // An HTTP/2 request line and a header line without a colon both make the head unparseable.
    EXPECT_FALSE(HttpRequest::parse("GET / HTTP/2\r\n\r\n").has_value());
    EXPECT_FALSE(HttpRequest::parse("GET / HTTP/1.1\r\nno colon\r\n\r\n").has_value());
}

// A request needs an integer id and a string op; other members are read on demand and come back
// empty when their type does not match.
TEST(WebRequest, ReadsObjectsWithIdAndOpOnly) {
    std::optional<WebRequest> r =
        WebRequest::parse(R"({"id":7,"op":"memo","to":["kim","lee"],"text":"안녕","x":true})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, 7);
    EXPECT_EQ(r->op, "memo");
    EXPECT_EQ(r->texts("to"), (std::vector<std::string>{"kim", "lee"}));
    EXPECT_EQ(r->text("text"), "안녕");
    EXPECT_TRUE(r->flag("x"));
    EXPECT_FALSE(r->text("to"));
    EXPECT_FALSE(r->integer("text"));
    // texts succeeds only when every element is a string, so one number makes it empty.
    EXPECT_FALSE(WebRequest::parse(R"({"id":1,"op":"m","to":["a",2]})")->texts("to"));

    // Refused: empty input, a non-object, missing id or op, a string or fractional id, a
    // non-string op, an unterminated object and a bare null.
    for (const char* bad : {"", "[]", "{}", R"({"id":"1","op":"x"})", R"({"id":1,"op":2})",
                            R"({"id":1.5,"op":"x"})", "{\"id\":1,\"op\":\"x\"", "null"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(WebRequest::parse(bad));
    }
    // Twenty nested arrays exceed the parser's nesting bound, while the same brackets inside a
    // string below are plain text.
    std::string deep =
        R"({"id":1,"op":"x","a":)" + std::string(20, '[') + std::string(20, ']') + "}";
    EXPECT_FALSE(WebRequest::parse(deep));
    std::string quoted = R"({"id":1,"op":"x","a":")" + std::string(20, '[') + "\"}";
    EXPECT_TRUE(WebRequest::parse(quoted));
}

}  // namespace
}  // namespace orvane::web
