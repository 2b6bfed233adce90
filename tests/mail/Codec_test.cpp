/*
 * Checks the mail codecs against fixed strings. Base64 must round-trip at each padding length and
 * refuse malformed input. Quoted-printable must keep its output lines at 76 characters, 75 plus an
 * "=" soft break, escape trailing blanks and non-text bytes, and never split an escape.
 * TransferEncoder's choice of encoding is checked from the content, along with its line wrapping,
 * its dot stuffing and the 76-character lines of Base64 output.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base64.h"
#include "QuotedPrintable.h"
#include "TransferEncoder.h"

namespace ketmail {
namespace {

// "f", "fo" and "foo" need two, one and no padding characters. The last case holds a zero byte and
// high bytes, so encoding must neither stop at NUL nor sign-extend.
TEST(Base64, EncodesAndDecodesEveryPaddingLength) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"Username:", "VXNlcm5hbWU6"},
        {std::string("\xff\x00\x80", 3), "/wCA"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::encode(plain), encoded);
        EXPECT_EQ(Base64::decode(encoded), plain) << encoded;
    }
}

TEST(Base64, RefusesMalformedServerText) {
    // Refused, in order: a length that is not a multiple of four, padding in mid-group, three
    // pads, data after padding, a character outside the alphabet, and a leading pad.
    for (const char* text : {"abc", "ab=c", "a===", "Zg==Zm8=", "Zm9*", "=Zm9"}) {
        EXPECT_FALSE(Base64::decode(text).has_value()) << text;
    }
}

TEST(QuotedPrintable, CutsAnEightyCharacterLineWithASoftBreak) {
    // 80 characters split into 75 plus "=" (76 in all), then the remaining 5.
    std::string line(80, 'a');
    EXPECT_EQ(QuotedPrintable::encode(line + "\r\n"),
              std::string(75, 'a') + "=\r\n" + std::string(5, 'a') + "\r\n");
}

TEST(QuotedPrintable, EscapesTrailingBlanksAndNonText) {
    // A space or tab just before a line end becomes =20 or =09, "=" becomes =3D, and a byte above
    // 0x7F becomes "=" plus its hex.
    EXPECT_EQ(QuotedPrintable::encode("end \r\ntab\t\r\n"), "end=20\r\ntab=09\r\n");
    EXPECT_EQ(QuotedPrintable::encode("a=b\xB0\r\n"), "a=3Db=B0\r\n");
}

TEST(QuotedPrintable, NeverSplitsAnEscape) {
    // "=" becomes "=3D"; where that would straddle the 75th character the piece shrinks.
    const std::pair<std::size_t, std::string> cases[] = {
        {72, std::string(72, 'x') + "=3D"},
        {73, std::string(73, 'x')},
        {74, std::string(74, 'x')},
    };
    // At 72 the three-character escape ends exactly at 75 and stays on the line. At 73 and 74 it
    // would pass 75, so the line is cut before it.
    for (const auto& [at, firstPiece] : cases) {
        std::string line = std::string(at, 'x') + "=" + std::string(20, 'y');
        std::string encoded = QuotedPrintable::encode(line + "\r\n");
        EXPECT_EQ(encoded.substr(0, encoded.find("\r\n")), firstPiece + "=") << at;
    }
}

TEST(QuotedPrintable, LastLineWithoutLineEndKeepsItsBytes) {
    // A soft break instead of a hard one: decoding gives no line end the content did not have.
    EXPECT_EQ(QuotedPrintable::encode(std::string(80, 'a')),
              std::string(75, 'a') + "=\r\n" + std::string(5, 'a') + "=\r\n");
    // Short lines that already end in CRLF pass through unchanged.
    EXPECT_EQ(QuotedPrintable::encode("x\r\n\r\n"), "x\r\n\r\n");
}

// 76 characters plus CRLF still fit 7bit, while 77 unterminated characters or a 100-character line
// need quoted-printable. Mostly high bytes give Base64 and a few in a long ASCII line give 8bit. A
// bare LF or a lone CR forces Base64.
TEST(TransferEncoder, ChoosesFromTheContent) {
    const std::string korean = "\xC7\xD1\xB1\xDB \xB8\xDE\xC0\xCF\r\n";  // mostly above 0x7F
    const std::pair<std::string, Encoding> cases[] = {
        {"", Encoding::SevenBit},
        {"Hello\r\nshort lines only\r\n", Encoding::SevenBit},
        {std::string(76, 'a') + "\r\n", Encoding::SevenBit},
        {std::string(100, 'a') + "\r\n", Encoding::QuotedPrintable},
        {"first\r\n" + std::string(100, 'a'), Encoding::QuotedPrintable},  // unterminated
        {std::string(77, 'a'), Encoding::QuotedPrintable},
        {korean, Encoding::Base64},
        {std::string(60, 'a') + "\xC7\xD1\r\n", Encoding::EightBit},
        {"unix\nline ends\n", Encoding::Base64},
        {"lone\rcarriage return", Encoding::Base64},
    };
    for (const auto& [content, expected] : cases) {
        EXPECT_EQ(TransferEncoder::choose(content), expected) << content;
    }
}

TEST(TransferEncoder, WrapsAtTheLastBreakCharacter) {
    // wrap breaks after the ", " at 72 characters rather than at 76. A run with no break character
    // is cut hard at 76.
    std::string words = std::string(70, 'a') + ", " + std::string(20, 'b');
    EXPECT_EQ(TransferEncoder::wrap(words),
              std::string(70, 'a') + ", " + "\r\n" + std::string(20, 'b'));
    std::string solid(100, 'c');
    EXPECT_EQ(TransferEncoder::wrap(solid), std::string(76, 'c') + "\r\n" + std::string(24, 'c'));
    EXPECT_EQ(TransferEncoder::wrap("a\r\n\r\nb\r\n"), "a\r\n\r\nb\r\n");
}

TEST(TransferEncoder, DotStuffsEveryLineIncludingTheFirst) {
    // Every line that starts with a dot gets a second dot, including the first line and a line
    // holding only ".".
    EXPECT_EQ(TransferEncoder::dotStuff(".first\r\nmid.dle\r\n.\r\n..x"),
              "..first\r\nmid.dle\r\n..\r\n...x");
}

TEST(TransferEncoder, Base64LinesAreSeventySixCharacters) {
    // 200 bytes make 67 four-character groups, 268 characters, which are split as 76, 76, 76 and
    // 40 with no CRLF after the last piece.
    std::string binary(200, '\x01');
    EncodedPart part = TransferEncoder::encode(Encoding::Automatic, binary);
    EXPECT_EQ(part.name, "base64");
    std::string expected = Base64::encode(binary);
    ASSERT_EQ(expected.size(), 268u);
    EXPECT_EQ(part.text, expected.substr(0, 76) + "\r\n" + expected.substr(76, 76) + "\r\n" +
                             expected.substr(152, 76) + "\r\n" + expected.substr(228));
}

}  // namespace
}  // namespace ketmail
