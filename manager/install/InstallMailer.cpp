/*
 * Sends one member's install mail. It runs the cheap checks first: a mail object, an e-mail
 * address, a reachable server address and a trailer that fits. It then makes one launcher copy
 * carrying the member's trailer and makes one try per account from accounts.attempts() until one
 * is accepted. lastFailure_ holds the reason of the last failing step and is cleared on success.
 */
#include "InstallMailer.h"

#include "IMail.h"
#include "InstallMailBody.h"
#include "LauncherCopy.h"
#include "common/HostAddress.h"
#include "common/InstallTrailer.h"

namespace orvane::manager {

// A member's computer cannot reach this machine by a loopback address; without another one
// there is nothing to mail.
bool InstallMailer::isReachable(const std::string& address) {
    // Loopback is judged by isLoopbackAddress; an empty string is refused before that call.
    return !address.empty() && !isLoopbackAddress(address);
}

std::string InstallMailer::unreachableText() {
    return std::string("no address of this machine that a member's computer reaches: fill in ") +
           kHostAddressSettingText;
}

InstallMailer::InstallMailer(ketmail::IMail* mail, Options options)
    : mail_(mail), options_(std::move(options)) {}

std::optional<std::string> InstallMailer::trailer(const InstallServer& server,
                                                  const InstallEntry& entry) {
    // The launcher registers this port for the member's client: it must be the server's own.
    InstallTrailer t{server.serverName, server.address, server.port, entry.UserID, entry.Passwd};
    if (!t.fits()) {
        return std::nullopt;
    }
    return t.block();
}

bool InstallMailer::send(const InstallEntry& entry, const InstallServer& server,
                         const InstallMailAccounts& accounts) {
    lastFailure_.clear();
    if (mail_ == nullptr) {
        lastFailure_ = "the mail component is not available";
        return false;
    }
    if (entry.Email.empty()) {
        lastFailure_ = "the member has no e-mail address";
        return false;
    }
    if (!isReachable(server.address)) {
        lastFailure_ = unreachableText();
        return false;
    }
    // Built before the launcher copy, so values that do not fit cost no file work.
    std::optional<std::string> block = trailer(server, entry);
    if (!block) {
        lastFailure_ = "the server name, address, ID and password do not fit in the trailer";
        return false;
    }
    std::string error;
    // The unique_ptr removes the copy's folder when send returns, on success and on every failure
    // alike.
    std::unique_ptr<LauncherCopy> copy =
        LauncherCopy::make(options_.launcher, *block, options_.tempRoot, &error);
    if (!copy) {
        lastFailure_ = error;
        return false;
    }
    for (const std::optional<MailAccount>& account : accounts.attempts()) {
        // A missing fallback account records its reason and the loop goes on; if it was the last
        // attempt, that reason is what lastFailure() reports.
        if (!account) {
            lastFailure_ = "no fallback mail account is configured";
            continue;
        }
        if (tryOnce(entry, server, *account, copy->file())) {
            lastFailure_.clear();
            return true;
        }
    }
    return false;
}

bool InstallMailer::tryOnce(const InstallEntry& entry, const InstallServer& server,
                            const MailAccount& account, const std::filesystem::path& attachment) {
    InstallMailFacts facts{server.serverName, server.address, server.port,       entry.UserID,
                           entry.Passwd,      entry.message,  options_.webServer};
    // Every field is set again on each try, so a retry with the fallback account sends the same
    // mail under that account's sender.
    mail_->Subject(server.serverName + "(오르반 서버) 정보입니다.");
    mail_->From(server.serverName + "알림이", account.sender);
    mail_->To(entry.UserID, entry.Email);
    mail_->Body(installMailBody(facts));
    mail_->Attach(attachment.string());
    // Only S_OK counts as accepted; any other result takes the mail component's own failure text.
    if (mail_->Send(account.server, account.account, account.password) == ketmail::S_OK) {
        return true;
    }
    lastFailure_ = mail_->LastFailure();
    return false;
}

}  // namespace orvane::manager
