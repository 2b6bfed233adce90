/*
 * Drives SmtpReplyReader with hand-cut input and checks its verdicts. feed answers NeedMore until
 * a final line, one without a hyphen after the code, ends with CR LF, and Complete once it does.
 * It answers Bad when a single line overflows kCapacity. text keeps every line but the last CR LF,
 * and code gives the three digits or -1.
 */
#include "SmtpReplyReader.h"

#include <gtest/gtest.h>

namespace ketmail {
namespace {

using State = SmtpReplyReader::State;

TEST(SmtpReplyReader, GreetingInTwoPiecesIsReadWhole) {
    SmtpReplyReader reader;
    EXPECT_EQ(reader.feed("220 mail.example.com ES"), State::NeedMore);
    EXPECT_EQ(reader.feed("MTP ready\r\n"), State::Complete);
    EXPECT_EQ(reader.text(), "220 mail.example.com ESMTP ready");
    EXPECT_EQ(reader.code(), 220);
}

TEST(SmtpReplyReader, WaitsForTheLastLineOfAMultiLineReply) {
    SmtpReplyReader reader;
    EXPECT_EQ(reader.feed("250-mail.example.com\r\n250-AUTH LOGIN\r\n"), State::NeedMore);
    EXPECT_EQ(reader.feed("250 STARTTLS\r\n"), State::Complete);
    EXPECT_EQ(reader.text(), "250-mail.example.com\r\n250-AUTH LOGIN\r\n250 STARTTLS");
    EXPECT_EQ(reader.code(), 250);
}

TEST(SmtpReplyReader, CutsAtTheLastLineFeed) {
    SmtpReplyReader reader;
    // Bytes after the last line feed are not part of the reply, so "354 early" is left out of
    // text.
    EXPECT_EQ(reader.feed("250 ok\r\n354 early"), State::Complete);
    EXPECT_EQ(reader.text(), "250 ok");
}

TEST(SmtpReplyReader, CodeNeedsThreeDigits) {
    const std::pair<const char*, int> cases[] = {
        {"221 bye\r\n", 221}, {"5\r\n", -1}, {"abc def\r\n", -1}, {"\r\n", -1}, {"25x\r\n", -1}};
    for (const auto& [text, code] : cases) {
        SmtpReplyReader reader;
        ASSERT_EQ(reader.feed(text), State::Complete) << text;
        EXPECT_EQ(reader.code(), code) << text;
    }
}

TEST(SmtpReplyReader, FullBufferEndsTheReply) {
    SmtpReplyReader reader;
    // One line longer than the buffer, with no line end, is Bad.
    EXPECT_EQ(reader.feed(std::string(SmtpReplyReader::kCapacity + 10, 'x')), State::Bad);

    SmtpReplyReader continued;
    std::string lines;
    // Whole "250-12345\r\n" lines fill the buffer, then 'y' pads it to exactly kCapacity; a full
    // buffer of continuation lines yields Complete with code 250 instead of Bad.
    while (lines.size() + 10 <= SmtpReplyReader::kCapacity) {
        lines += "250-12345\r\n";
    }
    lines.resize(SmtpReplyReader::kCapacity, 'y');
    EXPECT_EQ(continued.feed(lines), State::Complete);
    EXPECT_EQ(continued.code(), 250);
    EXPECT_LE(continued.text().size(), SmtpReplyReader::kCapacity);
}

}  // namespace
}  // namespace ketmail
