/*
 * Checks WebSocket frames one at a time and joins fragmented data messages. Between calls it keeps
 * whether a message is open, whether it is binary, and the bytes gathered so far. take() checks
 * the frame's header, mask, reserved bits and opcode, and passes control frames to control(). It
 * appends data payloads under the size bound. On the final fragment it refuses binary messages and
 * invalid UTF-8 before handing the text out. Every refusal comes back as a Fail result carrying
 * its close code.
 */
#include "MessageReader.h"

#include "server/web/WebSocketFrame.h"

namespace orvane::web {
namespace {

ReadResult fail(std::uint16_t code) {
    ReadResult r;
    r.kind = ReadResult::Kind::Fail;
    r.code = code;
    return r;
}

}  // namespace

ReadResult MessageReader::take(std::string_view frame) {
    FrameHeader h;
    if (readFrameHeader(frame, h) != HeaderStatus::Good ||
        frame.size() != h.headerSize + h.payloadLength) {
        return fail(kCloseProtocolError);
    }
    // Client frames must be masked. A set reserved bit is refused, since no extension is accepted
    // here.
    if (h.rsv != 0 || !h.masked) {
        return fail(kCloseProtocolError);
    }
    // Opcodes 8 to 15 are control frames. They may arrive between fragments and leave the open
    // message's state untouched.
    const bool isControl = (h.opcode & 0x08) != 0;
    if (isControl) {
        if (!h.fin || h.payloadLength > 125) {
            return fail(kCloseProtocolError);
        }
        return control(h.opcode, framePayload(frame, h));
    }
    switch (static_cast<Opcode>(h.opcode)) {
        case Opcode::Continuation:
            if (!inMessage_) {
                return fail(kCloseProtocolError);
            }
            break;
        case Opcode::Text:
        case Opcode::Binary:
            if (inMessage_) {
                return fail(kCloseProtocolError);
            }
            inMessage_ = true;
            binary_ = h.opcode == static_cast<std::uint8_t>(Opcode::Binary);
            message_.clear();
            break;
        default:
            return fail(kCloseProtocolError);
    }
    // The bound is checked before appending, so message_ never exceeds maxMessage_. With a bound
    // of 65536 and 60000 bytes held, a 6000-byte fragment fails with kCloseTooBig.
    if (message_.size() + h.payloadLength > maxMessage_) {
        return fail(kCloseTooBig);
    }
    message_ += framePayload(frame, h);
    if (!h.fin) {
        return {};
    }
    inMessage_ = false;
    // Binary messages are gathered and bounded like text, then refused once complete.
    if (binary_) {
        return fail(kCloseUnsupportedData);
    }
    if (!isUtf8(message_)) {
        return fail(kCloseInvalidPayload);
    }
    ReadResult r;
    r.kind = ReadResult::Kind::Message;
    // The swap hands the gathered text out and leaves message_ empty, taking r's empty payload.
    r.payload.swap(message_);
    return r;
}

ReadResult MessageReader::control(std::uint8_t opcode, std::string payload) {
    ReadResult r;
    switch (static_cast<Opcode>(opcode)) {
        case Opcode::Ping:
            r.kind = ReadResult::Kind::Ping;
            r.payload = std::move(payload);
            return r;
        case Opcode::Pong:
            // A pong yields Nothing.
            return r;
        case Opcode::Close:
            break;
        default:
            return fail(kCloseProtocolError);
    }
    r.kind = ReadResult::Kind::Close;
    r.code = kCloseNormal;
    // A close payload is either empty or a two-byte big-endian code followed by a UTF-8 reason, so
    // one byte is malformed. For example, 0x03 0xE8 reads as code 1000. An empty payload answers
    // with kCloseNormal.
    if (payload.size() == 1) {
        return fail(kCloseProtocolError);
    }
    if (payload.size() >= 2) {
        auto code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(payload[0]) << 8) |
                                               static_cast<std::uint8_t>(payload[1]));
        if (!validCloseCode(code)) {
            return fail(kCloseProtocolError);
        }
        if (!isUtf8(std::string_view(payload).substr(2))) {
            return fail(kCloseInvalidPayload);
        }
        r.code = code;
    }
    return r;
}

}  // namespace orvane::web
