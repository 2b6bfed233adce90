#pragma once
// The mail object behind IMail: keeps the subject, sender, recipient, body parts and
// attachments, composes them with MimeComposer and delivers them with an SmtpSession. The
// header list, the Date of creation and the session settings live as long as the object.
// One thread at a time (the caller's); Send blocks for the whole dialogue.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "IMail.h"
#include "MailClock.h"
#include "MimeComposer.h"
#include "SmtpSession.h"

namespace ketmail {

struct MailOptions {
    std::unique_ptr<MailClock> clock;                       // the system clock when null
    std::optional<std::chrono::milliseconds> replyTimeout;  // 30 seconds when unset
    std::optional<std::uint16_t> port;                      // the services database when unset
};

// What Send accepts before it opens a connection (the session's fixed command buffers).
struct MailLimits {
    static constexpr std::size_t kServer = 259;
    static constexpr std::size_t kAddress = 244;
    static constexpr std::size_t kCredential = 192;
};

class Mail final : public IMail {
  public:
    Mail();
    explicit Mail(MailOptions options);
    Mail(const Mail&) = delete;
    Mail& operator=(const Mail&) = delete;

    HRESULT Subject(std::string_view subject) override;
    HRESULT From(std::string_view sendName, std::string_view sendAddr) override;
    HRESULT To(std::string_view recipientName, std::string_view recipientAddr) override;
    HRESULT Body(std::string_view body) override;
    HRESULT Send(std::string_view server, std::string_view userId,
                 std::string_view passwd) override;
    HRESULT Attach(std::string_view fileName) override;
    HRESULT RequireTls(bool required) override;
    std::string LastFailure() const override;

  private:
    HRESULT deliver(const std::string& server);
    std::optional<std::string> refusedBeforeConnecting(const std::string& server) const;
    SmtpHooks hooks();

    std::unique_ptr<MailClock> clock_;
    std::string date_;
    SmtpSettings smtp_;
    MailContent content_;
    HeaderList headers_;
    std::string user_;
    std::string password_;
    std::string lastFailure_;
};

}  // namespace ketmail
