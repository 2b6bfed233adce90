/*
 * Works on WebSocket frames as raw bytes. readFrameHeader decodes a header from whatever has
 * arrived so far, asking for more until the length and mask are complete. framePayload then needs
 * the whole frame and unmasks it. appendFrame builds every outgoing frame, with encodeFrame and
 * closeFrame built on it, while validCloseCode and isUtf8 check what a peer sent.
 */
#include "WebSocketFrame.h"

#include <algorithm>

namespace orvane::web {
namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

}  // namespace

HeaderStatus readFrameHeader(std::string_view bytes, FrameHeader& out) {
    if (bytes.size() < 2) {
        return HeaderStatus::NeedMore;
    }
    std::uint8_t b0 = byteAt(bytes, 0);
    std::uint8_t b1 = byteAt(bytes, 1);
    out.fin = (b0 & 0x80) != 0;
    out.rsv = static_cast<std::uint8_t>((b0 >> 4) & 0x07);
    out.opcode = static_cast<std::uint8_t>(b0 & 0x0F);
    out.masked = (b1 & 0x80) != 0;
    // Seven bits give the length directly; 126 and 127 say a 16-bit or 64-bit big-endian length
    // follows.
    std::uint64_t length = b1 & 0x7F;
    std::size_t at = 2;
    if (length == 126) {
        if (bytes.size() < at + 2) {
            return HeaderStatus::NeedMore;
        }
        length = (std::uint64_t{byteAt(bytes, 2)} << 8) | byteAt(bytes, 3);
        at += 2;
        // The 16-bit form must carry at least 126, or the short form would have fitted.
        if (length < 126) {
            return HeaderStatus::Bad;
        }
    } else if (length == 127) {
        if (bytes.size() < at + 8) {
            return HeaderStatus::NeedMore;
        }
        length = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            length = (length << 8) | byteAt(bytes, at + i);
        }
        at += 8;
        // The 64-bit form must leave the top bit clear and carry more than 0xFFFF.
        if ((length >> 63) != 0 || length <= 0xFFFF) {
            return HeaderStatus::Bad;
        }
    }
    // Example: a masked frame with a 16-bit length has headerSize 2 + 2 + 4 = 8.
    if (out.masked) {
        if (bytes.size() < at + 4) {
            return HeaderStatus::NeedMore;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out.mask[i] = byteAt(bytes, at + i);
        }
        at += 4;
    }
    out.payloadLength = length;
    out.headerSize = at;
    return HeaderStatus::Good;
}

std::string framePayload(std::string_view frame, const FrameHeader& header) {
    // The frame must hold headerSize + payloadLength bytes; substr clips to what is there.
    std::string payload(
        frame.substr(header.headerSize, static_cast<std::size_t>(header.payloadLength)));
    if (header.masked) {
        for (std::size_t i = 0; i < payload.size(); ++i) {
            // The key index counts from the payload's first byte, as RFC 6455 masking requires.
            payload[i] =
                static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ header.mask[i % 4]);
        }
    }
    return payload;
}

void appendFrame(std::string& out, Opcode opcode, std::string_view payload) {
    // FIN is set and the reserved bits are zero; the second byte never carries the mask bit.
    out.push_back(static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode)));
    std::uint64_t n = payload.size();
    if (n < 126) {
        out.push_back(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
        out.push_back(static_cast<char>(126));
        out.push_back(static_cast<char>((n >> 8) & 0xFF));
        out.push_back(static_cast<char>(n & 0xFF));
    } else {
        out.push_back(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>((n >> shift) & 0xFF));
        }
    }
    out.append(payload);
}

std::string encodeFrame(Opcode opcode, std::string_view payload) {
    std::string out;
    out.reserve(payload.size() + 10);
    appendFrame(out, opcode, payload);
    return out;
}

std::string closeFrame(std::uint16_t code, std::string_view reason) {
    std::string payload;
    payload.push_back(static_cast<char>(code >> 8));
    payload.push_back(static_cast<char>(code & 0xFF));
    // Cut on a character boundary so that the reason stays UTF-8.
    std::size_t keep = std::min<std::size_t>(reason.size(), 123);
    // Backs up while the cut would land on a continuation byte (10xxxxxx), so the cut falls before
    // a lead byte.
    while (keep > 0 && keep < reason.size() &&
           (static_cast<std::uint8_t>(reason[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    payload.append(reason.substr(0, keep));
    return encodeFrame(Opcode::Close, payload);
}

bool validCloseCode(std::uint16_t code) {
    // Codes 1004 to 1006 and 1015 reach the default case and are refused.
    if (code >= 3000 && code <= 4999) {
        return true;
    }
    switch (code) {
        case 1000:
        case 1001:
        case 1002:
        case 1003:
        case 1007:
        case 1008:
        case 1009:
        case 1010:
        case 1011:
        case 1012:
        case 1013:
        case 1014:
            return true;
        default:
            return false;
    }
}

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::uint8_t c = byteAt(text, i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        // The lead byte's bits pick the sequence length, its payload bits and the least code point
        // that needs that length.
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= n) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            std::uint8_t cc = byteAt(text, i + k);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Example: C0 80 decodes to 0, below min 0x80, so the overlong form fails; ED A0 80
        // decodes to 0xD800, a surrogate.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace orvane::web
