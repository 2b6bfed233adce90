#pragma once
// The two accounts the install mail can go out through, read from the settings shared with the
// server ("OrvaneServer"):
//
//   configured: [DeskTop] MailServer, EmailAddress (sender), MailAccount, MailPasswd (sealed),
//               the administrator mail account the server keeps;
//   fallback:   [FallbackMail] MailServer, EmailAddress, MailAccount, MailPasswd, all four
//               sealed (a plain value of a hand-edited file is accepted too).
//
// A mail tries the configured account when its account name, password and sender are all set,
// else the fallback; a failed try is repeated once with the fallback. Plain values; read on
// the GUI thread and handed to the mail thread with the mails.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::manager {

struct MailAccount {
    std::string server;  // "host" or "host:port"
    std::string sender;
    std::string account;
    std::string password;  // plain text in memory only
};

struct InstallMailAccounts {
    static constexpr std::string_view kFallbackSection = "FallbackMail";

    MailAccount configured;
    std::optional<MailAccount> fallback;  // nothing when no server or sender is set

    // Reads both accounts from the settings file of `application`.
    static InstallMailAccounts load(std::string application = "OrvaneServer");

    bool configuredComplete() const {
        return !configured.account.empty() && !configured.password.empty() &&
               !configured.sender.empty();
    }
    // The accounts of the two tries, in order; an empty optional is a try that fails at once
    // (the fallback is not configured).
    std::vector<std::optional<MailAccount>> attempts() const;
};

}  // namespace orvane::manager
