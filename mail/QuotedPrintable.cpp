/*
 * Encodes in two passes. escape turns every byte outside the plain set into =XX; each line of the
 * result is then cut into pieces with soft breaks and ended with CR LF or a closing soft break.
 */
#include "QuotedPrintable.h"

#include "LineSplitter.h"

namespace ketmail {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isPlain(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E && c != '=');
}

std::string escape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (isPlain(c)) {
            out += ch;
        } else {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// The length of the next soft-broken piece: 75, shortened so that it never ends inside
// an escape.
std::size_t pieceLength(std::string_view line) {
    // Because escape turned every input "=" into "=3D", any "=" here starts a three-character
    // escape, and one at index 73 or 74 would be cut by a 75-character piece. For example, an
    // escape at 73 to 75 gives a piece of 73.
    if (line[74] == '=') {
        return 74;
    }
    if (line[73] == '=') {
        return 73;
    }
    return 75;
}

void writeLine(std::string line, bool terminated, std::string& out) {
    for (;;) {
        std::string_view rest = line;
        // A 75-character piece plus its "=" makes a 76-character line.
        while (rest.size() >= 77) {
            std::size_t n = pieceLength(rest);
            out.append(rest.substr(0, n));
            out += "=\r\n";
            rest.remove_prefix(n);
        }
        // Escaping the trailing blank adds two characters and can bring the line back to 77 or
        // more, so the loop runs again on the new remainder.
        if (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) {
            std::string escaped(rest.substr(0, rest.size() - 1));
            escaped += rest.back() == ' ' ? "=20" : "=09";
            line = std::move(escaped);
            continue;
        }
        out.append(rest);
        out += terminated ? "\r\n" : "=\r\n";
        return;
    }
}

}  // namespace

std::string QuotedPrintable::encode(std::string_view bytes) {
    std::string escaped = escape(bytes);
    std::string out;
    out.reserve(escaped.size() + escaped.size() / 25 + 4);
    LineSplitter lines(escaped);
    while (auto line = lines.next()) {
        writeLine(std::string(line->text), line->terminated, out);
    }
    return out;
}

}  // namespace ketmail
