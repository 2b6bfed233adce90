#pragma once
// Turns a mail object's state into the exact bytes of one Internet message: the headers, the
// MIME structure chosen from the number of body parts and attachments, and every part in its
// transfer encoding, dot-stuffed. The SMTP terminator is not included. No sockets; the only
// input besides the state is the attachment files, read whole during compose.
//
// Borrows the header list and the clock for one compose call; one thread at a time.

#include <filesystem>
#include <string>
#include <vector>

#include "HeaderList.h"
#include "MailClock.h"
#include "TransferEncoder.h"

namespace ketmail {

inline constexpr const char* kCharset = "ks_c_5601-1987";
inline constexpr const char* kMailer = "Ketmail 1.0 (VeltraSoft)";

// Texts are code-page bytes unless the member says otherwise.
struct BodyPart {
    std::string contentType = "text/html";
    std::string charset = kCharset;
    Encoding encoding = Encoding::Automatic;
    std::string text;
};

struct Attachment {
    std::filesystem::path file;  // where to read it (a local path, not code-page bytes)
    std::string shownName;       // the name written into the message
    std::string contentType;     // from ContentTypes::forName(shownName)
    std::string charset = kCharset;
    Encoding encoding = Encoding::Automatic;
};

struct MailContent {
    std::string subject;
    std::string senderName;
    std::string senderAddr;
    std::string recipientName;
    std::string recipientAddr;
    std::vector<BodyPart> bodies;
    std::vector<Attachment> attachments;
};

class MimeComposer {
  public:
    MimeComposer(HeaderList& headers, const MailClock& clock, std::string date)
        : headers_(headers), clock_(clock), date_(std::move(date)) {}

    std::string compose(const MailContent& content);

  private:
    std::string makeBoundary(const char* prefix) const;
    void setHeaders(const MailContent& content, bool multipart, bool mixed);

    HeaderList& headers_;
    const MailClock& clock_;
    std::string date_;
    std::string outer_;
};

}  // namespace ketmail
