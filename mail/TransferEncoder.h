#pragma once
// Chooses and applies the transfer encoding of one message part, and dot-stuffs the result
// for the SMTP DATA stream. Pure functions, safe from any thread.

#include <string>
#include <string_view>

namespace ketmail {

enum class Encoding { Automatic = 0, SevenBit = 1, EightBit = 2, QuotedPrintable = 3, Base64 = 4 };

struct EncodedPart {
    std::string text;  // dot-stuffed, ready to follow the part's headers
    std::string name;  // for the Content-Transfer-Encoding header
};

class TransferEncoder {
  public:
    // base64 when fewer than 90% of the bytes are printable or the content has a line end
    // other than CR LF; quoted-printable when a line is longer than 76 bytes; 8bit when any
    // byte is outside ASCII text; 7bit otherwise (also for empty content).
    static Encoding choose(std::string_view content);

    static std::string_view name(Encoding encoding);

    // The content encoded (Automatic resolved with choose) and dot-stuffed.
    static EncodedPart encode(Encoding encoding, std::string_view content);

    // Lines cut into pieces of at most 76 bytes, after the last of " -;.,?!" in each piece
    // when there is one; pieces joined with CR LF.
    static std::string wrap(std::string_view content);

    // Every line that begins with "." gets a second ".", the first line included.
    static std::string dotStuff(std::string_view text);
};

}  // namespace ketmail
