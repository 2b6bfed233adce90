/*
 * Builds the message text. setHeaders refreshes the persistent header list, the header block is
 * written from that list, and the body parts and attachments follow, each with its own
 * Content-Type and transfer encoding. The number of parts decides the layout: a single part sits
 * directly under the headers, several parts share one multipart boundary, and several bodies
 * alongside attachments get a nested alternative section. Attachment files are read whole at
 * compose time, and one that cannot be read is left out.
 */
#include "MimeComposer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <optional>

namespace ketmail {
namespace {

// A header value must stay on its line: a CR or LF in a subject or a name would start a
// header of the caller's choosing.
std::string oneLine(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

std::string mailbox(std::string_view name, std::string_view address) {
    std::string out;
    if (!name.empty()) {
        out += '"';
        out += oneLine(name);
        out += "\" ";
    }
    out += '<';
    out += address;
    out += '>';
    return out;
}

// This is a case-insensitive prefix test: "TEXT/plain" counts, while "text" alone does not.
bool isTextType(std::string_view type) {
    constexpr std::string_view kText = "text/";
    if (type.size() < kText.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kText.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(type[i])) != kText[i]) {
            return false;
        }
    }
    return true;
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Returns nothing when the file cannot be opened, is not a regular file, or a read fails; an empty
// regular file gives an empty string. The fstat size only sets the reserve, so reading always
// continues to end of file.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string data;
        data.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            data.append(buffer, static_cast<std::size_t>(n));
        }
        // n is 0 only after end of file; a negative n means a read error, and the data read so far
        // is dropped.
        if (n == 0) {
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return bytes;
}

void writeBodyPart(const BodyPart& part, std::string& out) {
    out += "Content-Type: " + part.contentType;
    if (isTextType(part.contentType)) {
        // Only text types get a charset parameter, folded onto a tab-indented continuation line.
        out += ";\r\n\tcharset=" + inQuotes(part.charset);
    }
    out += "\r\n";
    EncodedPart encoded = TransferEncoder::encode(part.encoding, part.text);
    out += "Content-Transfer-Encoding: " + encoded.name + "\r\n\r\n";
    out += encoded.text;
}

void writeAttachment(const Attachment& attachment, std::string_view bytes, std::string& out) {
    out += "Content-Type: " + attachment.contentType;
    if (isTextType(attachment.contentType)) {
        out += ";\r\n\tcharset=" + inQuotes(attachment.charset);
    }
    // The shown name appears twice, here and as filename in Content-Disposition, both times quoted
    // and kept on one line.
    out += ";\r\n\tname=" + inQuotes(oneLine(attachment.shownName)) + "\r\n";
    EncodedPart encoded = TransferEncoder::encode(attachment.encoding, bytes);
    out += "Content-Transfer-Encoding: " + encoded.name + "\r\n";
    out += "Content-Disposition: attachment;\r\n\tfilename=" +
           inQuotes(oneLine(attachment.shownName)) + "\r\n\r\n";
    out += encoded.text;
}

}  // namespace

std::string MimeComposer::makeBoundary(const char* prefix) const {
    char tick[16];
    // Writes eight uppercase hex digits of the tick, so 0x1A2B gives "00001A2B".
    std::snprintf(tick, sizeof tick, "%08X", static_cast<unsigned>(clock_.tickMilliseconds()));
    return std::string(prefix) + tick;
}

void MimeComposer::setHeaders(const MailContent& content, bool multipart, bool mixed) {
    // Content-Type is dropped first, so a single-part message has none at the top; the part's own
    // Content-Type then follows directly after the other headers.
    headers_.remove("Content-Type");
    if (multipart) {
        outer_ = makeBoundary("CSmtpMsgPart123X456_000_");
        headers_.set("Content-Type", std::string("multipart/") + (mixed ? "mixed" : "alternative") +
                                         ";\r\n\tboundary=" + inQuotes(outer_));
    }
    // Since write reverses the list and set moves a header to the end, on a fresh list the output
    // begins with From, To, Subject and Date, and ends with MIME-Version followed, for multipart,
    // by Content-Type.
    headers_.set("MIME-Version", "1.0");
    headers_.remove("Message-ID");
    // setDefault keeps any value already in the list, so these four are added once and keep their
    // place on later composes.
    headers_.setDefault("X-Priority", "3 (Normal)");
    headers_.setDefault("X-MSMail-Priority", "Normal");
    headers_.setDefault("X-Mailer", kMailer);
    headers_.setDefault("Importance", "Normal");
    headers_.set("Date", date_);
    headers_.set("Subject", oneLine(content.subject));
    headers_.set("To", mailbox(content.recipientName, content.recipientAddr));
    headers_.set("From", mailbox(content.senderName, content.senderAddr));
}

std::string MimeComposer::compose(const MailContent& content) {
    std::size_t bodies = content.bodies.size();
    std::size_t attachments = content.attachments.size();
    // A single part on its own is not multipart. For example, one body and one attachment give
    // multipart/mixed, and two bodies with nothing else give multipart/alternative.
    bool multipart = bodies + attachments > 1;
    outer_.clear();
    setHeaders(content, multipart, attachments > 0);

    std::string out = headers_.write();
    if (multipart) {
        out += "\r\nThis is a multipart message in MIME format\r\n";
    }
    std::string inner;
    // With attachments and several bodies, the bodies go into a nested multipart/alternative under
    // the outer boundary. Its boundary differs from the outer one by its prefix even when the tick
    // is the same.
    if (multipart && attachments > 0 && bodies > 1) {
        inner = makeBoundary("CSmtpMsgPart123X456_001_");
        out += "\r\n--" + outer_ +
               "\r\nContent-Type: multipart/alternative;\r\n\tboundary=" + inQuotes(inner) + "\r\n";
    }
    for (const BodyPart& part : content.bodies) {
        if (multipart) {
            // Bodies are delimited by the inner boundary when there is one, and by the outer
            // boundary otherwise.
            out += "\r\n--" + (inner.empty() ? outer_ : inner) + "\r\n";
        }
        writeBodyPart(part, out);
    }
    if (!inner.empty()) {
        out += "\r\n--" + inner + "--\r\n";
    }
    for (const Attachment& attachment : content.attachments) {
        std::optional<std::string> bytes = readWhole(attachment.file);
        // An unreadable attachment is skipped entirely, delimiter included, and nothing reports
        // it.
        if (!bytes) {
            continue;
        }
        if (multipart) {
            out += "\r\n--" + outer_ + "\r\n";
        }
        writeAttachment(attachment, *bytes, out);
    }
    if (multipart) {
        out += "\r\n--" + outer_ + "--\r\n";
    }
    return out;
}

}  // namespace ketmail
