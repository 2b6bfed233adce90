/*
 * Implements the mail object. Each setter converts its UTF-8 arguments to the wire code page and
 * stores them in content_. Send checks the stored values, opens an SmtpSession, hands it a compose
 * callback and records the reason for any failure in lastFailure_. The session settings, the
 * header list and the Date string are built once, in the constructor, and every Send reuses them;
 * body parts and attachments are cleared after each Send.
 */
#include "Mail.h"

#include <new>

#include "ContentTypes.h"
#include "common/CodePage.h"
#include "common/Settings.h"

namespace ketmail {
namespace {

using orvane::CodePage;

// NUL is refused along with CR and LF.
bool hasControl(std::string_view text) {
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            return true;
        }
    }
    return false;
}

// Keeps what follows the last slash or backslash: "C:\dir\a.txt" and "/tmp/a.txt" both give
// "a.txt", and a path with neither is kept whole.
std::string shownName(std::string_view path) {
    std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Argument conversion fails only when memory runs out, which the interface reports as
// E_OUTOFMEMORY instead of throwing across it.
template <class Store>
HRESULT storing(Store store) {
    try {
        store();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

Mail::Mail() : Mail(MailOptions{}) {}

// The Date is fixed here, once per object, so every Send made through the same object writes the
// same Date header.
Mail::Mail(MailOptions options)
    : clock_(options.clock ? std::move(options.clock) : MailClock::system()),
      date_(rfc822Date(clock_->localNow())) {
    smtp_.extended = true;
    smtp_.replyTimeout = options.replyTimeout.value_or(std::chrono::seconds(30));
    smtp_.port = options.port.value_or(SmtpSettings::servicePort());
    // Any nonzero RequireTLS turns the requirement on; RequireTls can override it for this object.
    smtp_.requireTls = orvane::Settings("Ketmail").getInt("SMTP", "RequireTLS", 0) != 0;
}

HRESULT Mail::Subject(std::string_view subject) {
    return storing([&] { content_.subject = CodePage::toWire(subject); });
}

HRESULT Mail::From(std::string_view sendName, std::string_view sendAddr) {
    return storing([&] {
        // Both values are converted before either is stored, so an allocation failure leaves the
        // previous name and address together instead of half replaced.
        std::string name = CodePage::toWire(sendName);
        std::string addr = CodePage::toWire(sendAddr);
        content_.senderName = std::move(name);
        content_.senderAddr = std::move(addr);
    });
}

HRESULT Mail::To(std::string_view recipientName, std::string_view recipientAddr) {
    return storing([&] {
        std::string name = CodePage::toWire(recipientName);
        std::string addr = CodePage::toWire(recipientAddr);
        content_.recipientName = std::move(name);
        content_.recipientAddr = std::move(addr);
    });
}

HRESULT Mail::Body(std::string_view body) {
    return storing([&] {
        BodyPart part;
        part.text = CodePage::toWire(body);
        content_.bodies.push_back(std::move(part));
    });
}

// The file is opened by its own (UTF-8) path; only the name written into the message is
// converted to the code page.
HRESULT Mail::Attach(std::string_view fileName) {
    return storing([&] {
        Attachment attachment;
        attachment.file = std::filesystem::path(std::string(fileName));
        attachment.shownName = CodePage::toWire(shownName(fileName));
        // The type is looked up from the converted name, which is the same name written into the
        // message.
        attachment.contentType = ContentTypes::forName(attachment.shownName);
        content_.attachments.push_back(std::move(attachment));
    });
}

HRESULT Mail::RequireTls(bool required) {
    smtp_.requireTls = required;
    return S_OK;
}

std::string Mail::LastFailure() const {
    return lastFailure_;
}

HRESULT Mail::Send(std::string_view server, std::string_view userId, std::string_view passwd) {
    std::string wireServer;
    // All conversions happen before any network work; if one runs out of memory, Send returns
    // E_OUTOFMEMORY without connecting.
    HRESULT stored = storing([&] {
        wireServer = CodePage::toWire(server);
        user_ = CodePage::toWire(userId);
        password_ = CodePage::toWire(passwd);
        lastFailure_.clear();
    });
    if (stored != S_OK) {
        return stored;
    }
    HRESULT result = S_FALSE;
    // Any standard exception from the dialogue or from composing becomes S_FALSE, with its message
    // as the failure text, so nothing is thrown across the interface.
    try {
        result = deliver(wireServer);
    } catch (const std::exception& e) {
        lastFailure_ = e.what();
        result = S_FALSE;
    }
    // The parts are cleared after success, failure and exception alike, so each Send carries only
    // the parts added since the previous one; subject, sender and recipient stay.
    content_.bodies.clear();
    content_.attachments.clear();
    return result;
}

// Returns the first reason that applies, in the order checked, or nothing when every value fits.
// For example, a 260-byte server name is refused before any connection is made.
std::optional<std::string> Mail::refusedBeforeConnecting(const std::string& server) const {
    if (server.size() > MailLimits::kServer) {
        return "server name longer than 259 characters";
    }
    if (content_.senderAddr.size() > MailLimits::kAddress ||
        content_.recipientAddr.size() > MailLimits::kAddress) {
        return "address longer than 244 characters";
    }
    if (user_.size() > MailLimits::kCredential || password_.size() > MailLimits::kCredential) {
        return "user name or password longer than 192 bytes";
    }
    // A line end in an address or the server name would end the SMTP command early and let
    // the rest of the text through as commands of its own.
    if (hasControl(server) || hasControl(content_.senderAddr) ||
        hasControl(content_.recipientAddr)) {
        return "line break in the server name or an address";
    }
    return std::nullopt;
}

SmtpHooks Mail::hooks() {
    SmtpHooks hooks;
    hooks.error = [this](int code, const std::string& reply) {
        // Text with code -1 is stored unconverted, while other replies are converted from the code
        // page. An empty text becomes "reply " followed by the code, for example "reply 550".
        std::string text = code == -1 ? reply : CodePage::toUtf8(reply);
        lastFailure_ = text.empty() ? "reply " + std::to_string(code) : text;
    };
    hooks.refusal = [this](int code, const std::string& reply) {
        // Records a refusal the same way, but without the fallback text, and returns 0 to the
        // session.
        lastFailure_ = code == -1 ? reply : CodePage::toUtf8(reply);
        return 0;
    };
    return hooks;
}

HRESULT Mail::deliver(const std::string& server) {
    if (auto reason = refusedBeforeConnecting(server)) {
        lastFailure_ = *reason;
        return S_FALSE;
    }
    SmtpSession session(smtp_, hooks());
    session.setCredentials(user_, password_);
    // A hook may already have stored the server's reply or a local reason; the generic text is
    // only a fallback.
    if (!session.Connect(server)) {
        if (lastFailure_.empty()) {
            lastFailure_ = "cannot connect to " + CodePage::toUtf8(server);
        }
        return S_FALSE;
    }
    lastFailure_.clear();  // an AUTH refusal is not the outcome when the message goes through
    Envelope envelope;
    envelope.sender = content_.senderAddr;
    envelope.recipient = content_.recipientAddr;
    envelope.hasContent = !content_.bodies.empty() || !content_.attachments.empty();
    // The message is composed through this callback rather than up front. Because the composer
    // edits headers_ in place, its changes carry over to the next Send.
    envelope.compose = [this] { return MimeComposer(headers_, *clock_, date_).compose(content_); };
    int delivered = session.DeliverMessage(envelope);
    if (delivered == -1 && !envelope.hasContent) {
        lastFailure_ = "nothing to send: no body and no attachment";
    } else if (delivered == -1 && lastFailure_.empty()) {
        lastFailure_ = "sender or recipient address missing";
    }
    // The text is saved before Close and restored after it, so the reported reason is the one from
    // delivery, whatever Close leaves in lastFailure_.
    std::string beforeClose = lastFailure_;
    session.Close();
    // Only 0 from DeliverMessage counts as delivered; -1 and any other value give S_FALSE.
    if (delivered == 0) {
        lastFailure_.clear();
        return S_OK;
    }
    lastFailure_ = beforeClose;
    return S_FALSE;
}

}  // namespace ketmail
