/*
 * Picks a MIME transfer encoding for a body and produces text ready for SMTP DATA. choose weighs
 * printable bytes, bare line ends and line length; encode resolves Automatic through choose,
 * applies quoted-printable, wrapped base64 or plain line wrapping, then dot-stuffs the result and
 * returns it with the name of the encoding used.
 */
#include "TransferEncoder.h"

#include "Base64.h"
#include "LineSplitter.h"
#include "QuotedPrintable.h"

namespace ketmail {
namespace {

constexpr std::size_t kLineLimit = 76;

bool isPrintable(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E);
}

// A lone CR or a bare LF cannot cross SMTP unchanged: receivers turn them into CR LF, and a
// bare LF "." bare LF ends the message early on some servers.
bool hasBareLineEnd(std::string_view content) {
    for (std::size_t i = 0; i < content.size(); ++i) {
        bool cr = content[i] == '\r';
        bool lf = content[i] == '\n';
        // Examples: "a\nb" and a final "\r" are bare; "a\r\nb" is not.
        if (cr && (i + 1 == content.size() || content[i + 1] != '\n')) {
            return true;
        }
        if (lf && (i == 0 || content[i - 1] != '\r')) {
            return true;
        }
    }
    return false;
}

bool hasLongLine(std::string_view content) {
    LineSplitter lines(content);
    while (auto line = lines.next()) {
        if (line->text.size() > kLineLimit) {
            return true;
        }
    }
    return false;
}

std::size_t pieceLength(std::string_view rest) {
    if (rest.size() <= kLineLimit) {
        return rest.size();
    }
    // Breaks after the last space, hyphen or punctuation mark in the first 76 characters: a space
    // at index 70 gives a 71-character piece; with none, a hard cut at 76.
    std::size_t at = rest.substr(0, kLineLimit).find_last_of(" -;.,?!");
    return at == std::string_view::npos ? kLineLimit : at + 1;
}

std::string wrapBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 38 + 2);
    // 76-character lines joined by CR LF, with none after the last.
    for (std::size_t i = 0; i < text.size(); i += kLineLimit) {
        if (i > 0) {
            out += "\r\n";
        }
        out.append(text.substr(i, kLineLimit));
    }
    return out;
}

}  // namespace

Encoding TransferEncoder::choose(std::string_view content) {
    if (content.empty()) {
        return Encoding::SevenBit;
    }
    std::size_t printable = 0;
    bool other = false;
    for (char ch : content) {
        auto c = static_cast<unsigned char>(ch);
        if (isPrintable(c)) {
            ++printable;
        } else {
            other = true;
        }
    }
    // Integer percentage: 11 non-printable bytes in 100 give 89 and base64; 10 give 90 and pass.
    if (printable * 100 / content.size() < 90 || hasBareLineEnd(content)) {
        return Encoding::Base64;
    }
    if (hasLongLine(content)) {
        return Encoding::QuotedPrintable;
    }
    // Content that is at least 90% printable, with only CR LF line ends and short lines, gets
    // here; one byte above 0x7E makes it 8bit.
    return other ? Encoding::EightBit : Encoding::SevenBit;
}

std::string_view TransferEncoder::name(Encoding encoding) {
    switch (encoding) {
        case Encoding::SevenBit:
        case Encoding::Automatic:
            return "7bit";
        case Encoding::EightBit:
            return "8bit";
        case Encoding::QuotedPrintable:
            return "quoted-printable";
        case Encoding::Base64:
            return "base64";
    }
    return "7bit";
}

EncodedPart TransferEncoder::encode(Encoding encoding, std::string_view content) {
    if (encoding == Encoding::Automatic) {
        encoding = choose(content);
    }
    std::string text;
    switch (encoding) {
        case Encoding::QuotedPrintable:
            text = QuotedPrintable::encode(content);
            break;
        case Encoding::Base64:
            text = wrapBase64(Base64::encode(content));
            break;
        default:
            text = wrap(content);
    }
    // The name is of the encoding applied, since Automatic was resolved above.
    return EncodedPart{dotStuff(text), std::string(name(encoding))};
}

std::string TransferEncoder::wrap(std::string_view content) {
    std::string out;
    out.reserve(content.size() + content.size() / 30 + 2);
    LineSplitter lines(content);
    while (auto line = lines.next()) {
        std::string_view rest = line->text;
        // do-while, so an empty line still runs once and, when terminated, keeps its CR LF.
        do {
            std::size_t n = pieceLength(rest);
            out.append(rest.substr(0, n));
            rest.remove_prefix(n);
            if (!rest.empty()) {
                out += "\r\n";
            }
        } while (!rest.empty());
        // Terminated lines end in CR LF; a final unterminated line gets none.
        if (line->terminated) {
            out += "\r\n";
        }
    }
    return out;
}

std::string TransferEncoder::dotStuff(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "." at the start or right after CR LF is doubled so it cannot end DATA: "a\r\n.b"
        // becomes "a\r\n..b".
        bool lineStart = i == 0 || (i >= 2 && text[i - 2] == '\r' && text[i - 1] == '\n');
        if (lineStart && text[i] == '.') {
            out += '.';
        }
        out += text[i];
    }
    return out;
}

}  // namespace ketmail
