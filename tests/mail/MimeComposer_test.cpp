/*
 * Checks MimeComposer's output byte for byte against a fixed clock, and parses every mix of bodies
 * and attachments back with a Python MIME reader. The fixture fills MailContent with sender,
 * recipient and subject, adds bodies and attachment files written into a temporary folder, and
 * composes with its HeaderList, the FixedClock and an RFC 822 date taken from that clock. headers_
 * persists across compose calls, so a second compose shows how set headers are appended again.
 * ContentTypes and rfc822Date are also checked on their own.
 */
#include "MimeComposer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ContentTypes.h"
#include "FixedClock.h"
#include "PythonMimeParser.h"
#include "TempFolder.h"

namespace ketmail {
namespace {

using test::FixedClock;
using test::PythonMimeParser;

class MimeComposerTest : public ::testing::Test {
  protected:
    // Both parties have names, so From and To take the quoted-name form.
    MimeComposerTest() {
        content_.subject = "Hello";
        content_.senderName = "Kim";
        content_.senderAddr = "kim@example.com";
        content_.recipientName = "Lee";
        content_.recipientAddr = "lee@example.com";
    }

    void addBody(std::string text) {
        BodyPart part;
        part.text = std::move(text);
        content_.bodies.push_back(std::move(part));
    }

    void addFile(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = folder_.path() / name;
        // Written in binary mode, so CRLF pairs and zero bytes reach the attachment unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        addAttachment(path, name);
    }

    void addAttachment(const std::filesystem::path& path, const std::string& name) {
        Attachment attachment;
        attachment.file = path;
        attachment.shownName = name;
        attachment.contentType = ContentTypes::forName(name);
        content_.attachments.push_back(std::move(attachment));
    }

    // A new composer each time, but headers_ and clock_ persist. The clock's tick keeps advancing,
    // and set headers pile up in headers_.
    std::string compose() {
        return MimeComposer(headers_, clock_, rfc822Date(clock_.localNow())).compose(content_);
    }

    orvane::test::TempFolder folder_;
    FixedClock clock_;
    HeaderList headers_;
    MailContent content_;
};

// The header block a first compose writes for the fixture's content, in its order.
constexpr const char* kHeaders =
    "From: \"Kim\" <kim@example.com>\r\n"
    "To: \"Lee\" <lee@example.com>\r\n"
    "Subject: Hello\r\n"
    "Date: Mon, 5 Mar 2001 09:03:22 +0900\r\n"
    "Importance: Normal\r\n"
    "X-Mailer: Ketmail 1.0 (VeltraSoft)\r\n"
    "X-MSMail-Priority: Normal\r\n"
    "X-Priority: 3 (Normal)\r\n"
    "MIME-Version: 1.0\r\n";

TEST_F(MimeComposerTest, SingleBodyHasNoMultipartLineAndNoBoundary) {
    // ASCII with short lines stays 7bit; the dot that starts the second line is doubled.
    addBody("<p>Hi</p>\r\n.hidden\r\n");
    EXPECT_EQ(compose(), std::string(kHeaders) +
                             "Content-Type: text/html;\r\n\tcharset=\"ks_c_5601-1987\"\r\n"
                             "Content-Transfer-Encoding: 7bit\r\n\r\n"
                             "<p>Hi</p>\r\n..hidden\r\n");
}

TEST_F(MimeComposerTest, BodyAndAttachmentMakeMultipartMixed) {
    addBody("Hi");
    addFile("report.txt", "line\r\n");
    // The boundary ends in the hex of FixedClock's starting tick, the value its first read
    // returns.
    const std::string outer = "CSmtpMsgPart123X456_000_1234ABCD";
    // One body and one attachment: the body is a direct part of multipart/mixed, with no
    // alternative level. The short text attachment carries name and filename and is sent 7bit.
    EXPECT_EQ(compose(), std::string(kHeaders) + "Content-Type: multipart/mixed;\r\n\tboundary=\"" +
                             outer +
                             "\"\r\n"
                             "\r\nThis is a multipart message in MIME format\r\n"
                             "\r\n--" +
                             outer +
                             "\r\n"
                             "Content-Type: text/html;\r\n\tcharset=\"ks_c_5601-1987\"\r\n"
                             "Content-Transfer-Encoding: 7bit\r\n\r\n"
                             "Hi"
                             "\r\n--" +
                             outer +
                             "\r\n"
                             "Content-Type: text/plain;\r\n\tcharset=\"ks_c_5601-1987\";\r\n"
                             "\tname=\"report.txt\"\r\n"
                             "Content-Transfer-Encoding: 7bit\r\n"
                             "Content-Disposition: attachment;\r\n\tfilename=\"report.txt\"\r\n\r\n"
                             "line\r\n"
                             "\r\n--" +
                             outer + "--\r\n");
}

TEST_F(MimeComposerTest, LaterComposeMovesSetHeadersToTheEnd) {
    addBody("one");
    compose();
    content_.subject = "Again";
    std::string second = compose();
    // Defaulted headers keep their place; the set ones were appended again, so come first.
    EXPECT_EQ(second.substr(0, second.find("Content-Type")),
              "From: \"Kim\" <kim@example.com>\r\n"
              "To: \"Lee\" <lee@example.com>\r\n"
              "Subject: Again\r\n"
              "Date: Mon, 5 Mar 2001 09:03:22 +0900\r\n"
              "MIME-Version: 1.0\r\n"
              "Importance: Normal\r\n"
              "X-Mailer: Ketmail 1.0 (VeltraSoft)\r\n"
              "X-MSMail-Priority: Normal\r\n"
              "X-Priority: 3 (Normal)\r\n");
}

// An empty sender name gives a bare angle-bracket address. CR and LF in the subject each become a
// space ("two\r\nBcc" turns into "two  Bcc"), so the subject cannot start a new header line.
TEST_F(MimeComposerTest, EmptyNamesGiveBareAddressesAndLineBreaksStayOut) {
    content_.senderName.clear();
    content_.subject = "two\r\nBcc: someone@example.com";
    addBody("x");
    std::string message = compose();
    EXPECT_NE(message.find("From: <kim@example.com>\r\n"), std::string::npos);
    EXPECT_NE(message.find("Subject: two  Bcc: someone@example.com\r\n"), std::string::npos);
}

TEST(Rfc822Date, WritesDayMonthAndSignedOffset) {
    // The fourth field is the weekday (1 gives Mon, 2 gives Tue), and the last is the UTC offset
    // in minutes: 540 gives +0900, -210 gives -0330.
    EXPECT_EQ(rfc822Date({2001, 3, 5, 1, 9, 3, 22, 540}), "Mon, 5 Mar 2001 09:03:22 +0900");
    EXPECT_EQ(rfc822Date({2024, 12, 31, 2, 23, 59, 5, -210}), "Tue, 31 Dec 2024 23:59:05 -0330");
}

// The type comes from everything after the first dot, ignoring case. "a.b.txt" looks up "b.txt"
// and falls back to application/octet-stream, as a name with no dot does.
TEST(ContentTypes, LooksUpFromTheFirstDot) {
    EXPECT_EQ(ContentTypes::forName("report.txt"), "text/plain");
    EXPECT_EQ(ContentTypes::forName("REPORT.TXT"), "text/plain");
    EXPECT_EQ(ContentTypes::forName("setup.exe"), "application/octet-stream");
    EXPECT_EQ(ContentTypes::forName("a.b.txt"), "application/octet-stream");
    EXPECT_EQ(ContentTypes::forName("noextension"), "application/octet-stream");
}

// Every shape of the structure, parsed back by a real MIME reader, which must find each body
// and attachment with its exact bytes.
struct Shape {
    // How many entries of the bodies array are added, from the front (at most three).
    int bodies;
    // How many entries of the files array are attached, from the front (at most three).
    int attachments;
    // The expected top-level Content-Type of the parsed message.
    const char* rootType;
    // Whether the "multipart message in MIME format" preamble is expected.
    bool multipartLine;
    // Whether a nested multipart/alternative is expected under the outer part.
    bool innerAlternative;
};

class MimeShapeTest : public MimeComposerTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(MimeShapeTest, ParsesBackToTheExactBytes) {
    const Shape shape = GetParam();
    // The bodies cover a line that starts with a dot, a line over 76 characters with a trailing
    // blank, and mostly high bytes.
    const std::string bodies[] = {
        "<p>plain ascii</p>\r\n.starts with a dot\r\n",
        "<p>" + std::string(120, 'q') + " trailing \r\n</p>",
        "\xC7\xD1\xB1\xDB \xB8\xDE\xC0\xCF \xBA\xBB\xB9\xAE\r\n",
    };
    std::string binary;
    // i*7 mod 256 over 700 steps covers every byte value, zero included, because 7 and 256 share
    // no factor.
    for (int i = 0; i < 700; ++i) {
        binary += static_cast<char>(i * 7 % 256);
    }
    // report.txt mixes a long line, a line starting with a dot and a missing final line end.
    // unix.txt has bare LF line ends that must survive the round trip.
    const std::pair<std::string, std::string> files[] = {
        {"setup.exe", binary},
        {"report.txt", "first line\r\n" + std::string(90, 'r') + "\r\n.dot line\r\nno end"},
        {"unix.txt", "unix\nline ends\n"},
    };
    for (int i = 0; i < shape.bodies; ++i) {
        addBody(bodies[i]);
    }
    for (int i = 0; i < shape.attachments; ++i) {
        addFile(files[i].first, files[i].second);
    }
    std::string message = compose();
    EXPECT_EQ(message.find("This is a multipart message in MIME format") != std::string::npos,
              shape.multipartLine);
    EXPECT_EQ(message.find("multipart/alternative;\r\n\tboundary=\"CSmtpMsgPart123X456_001_") !=
                  std::string::npos,
              shape.innerAlternative);

    test::ParsedMessage parsed = PythonMimeParser::parse(message, true);
    ASSERT_TRUE(parsed.ok) << parsed.rootType;
    EXPECT_EQ(parsed.rootType, shape.rootType);
    // Parts come back in order, bodies first and then attachments, which the index arithmetic
    // below relies on.
    ASSERT_EQ(parsed.parts.size(), static_cast<std::size_t>(shape.bodies + shape.attachments));
    for (int i = 0; i < shape.bodies; ++i) {
        EXPECT_EQ(parsed.parts[i].contentType, "text/html");
        EXPECT_EQ(parsed.parts[i].charset, "ks_c_5601-1987");
        EXPECT_EQ(parsed.parts[i].bytes, bodies[i]) << "body " << i;
    }
    for (int i = 0; i < shape.attachments; ++i) {
        const test::ParsedPart& part = parsed.parts[shape.bodies + i];
        EXPECT_EQ(part.fileName, files[i].first);
        EXPECT_EQ(part.bytes, files[i].second) << files[i].first;
    }
}

// Several bodies alone give multipart/alternative. Bodies plus attachments give multipart/mixed,
// with the alternative nested only when there is more than one body. A lone body or a lone
// attachment is the whole message, with no preamble.
INSTANTIATE_TEST_SUITE_P(Shapes, MimeShapeTest,
                         ::testing::Values(Shape{1, 0, "text/html", false, false},
                                           Shape{2, 0, "multipart/alternative", true, false},
                                           Shape{3, 0, "multipart/alternative", true, false},
                                           Shape{1, 1, "multipart/mixed", true, false},
                                           Shape{1, 3, "multipart/mixed", true, false},
                                           Shape{2, 1, "multipart/mixed", true, true},
                                           Shape{3, 3, "multipart/mixed", true, true},
                                           Shape{0, 1, "application/octet-stream", false, false},
                                           Shape{0, 2, "multipart/mixed", true, false}));

TEST_F(MimeComposerTest, EncodingsAndTypesOfAttachments) {
    addBody("x");
    // The executable content is typed by its name as application/octet-stream and sent in base64.
    // The .txt attachment gets text/plain with the charset parameter.
    addFile("setup.exe", std::string("MZ\x90\x00\x03\x00\x00\x00", 8) + std::string(100, '\0'));
    addFile("report.txt", "short\r\n");
    std::string message = compose();
    EXPECT_NE(message.find("Content-Type: application/octet-stream;\r\n\tname=\"setup.exe\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n"),
              std::string::npos);
    EXPECT_NE(message.find("Content-Type: text/plain;\r\n\tcharset=\"ks_c_5601-1987\";\r\n"
                           "\tname=\"report.txt\"\r\n"),
              std::string::npos);
}

// Neither a missing file nor a folder produces a part or leaves its name in the message. Yet the
// body is still wrapped in multipart/mixed, as if the attachments were there.
TEST_F(MimeComposerTest, UnreadableAttachmentIsLeftOutButStillCountedAsAPart) {
    addBody("only the body arrives");
    addAttachment(folder_.path() / "missing.pdf", "missing.pdf");
    addAttachment(folder_.path(), "a-folder");
    std::string message = compose();
    EXPECT_EQ(message.find("missing.pdf"), std::string::npos);
    EXPECT_EQ(message.find("a-folder"), std::string::npos);
    test::ParsedMessage parsed = PythonMimeParser::parse(message, true);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.rootType, "multipart/mixed");
    ASSERT_EQ(parsed.parts.size(), 1u);
    EXPECT_EQ(parsed.parts[0].bytes, "only the body arrives");
}

}  // namespace
}  // namespace ketmail
