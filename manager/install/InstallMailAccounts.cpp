/*
 * Loads the administrator mail account through AdminMailAccount and a fallback account from the
 * protected values of the FallbackMail section. attempts() then orders them into the two tries a
 * mail makes.
 */
#include "InstallMailAccounts.h"

#include "common/AdminMailAccount.h"
#include "common/Settings.h"

namespace orvane::manager {

InstallMailAccounts InstallMailAccounts::load(std::string application) {
    InstallMailAccounts accounts;
    AdminMailAccount admin(application);
    admin.load();
    AdminMailValues v = admin.values();
    accounts.configured = {v.MailServer, v.EmailAddress, v.MailAccount, v.MailPasswd};

    Settings settings(std::move(application));
    MailAccount fallback{settings.getProtected(kFallbackSection, "MailServer"),
                         settings.getProtected(kFallbackSection, "EmailAddress"),
                         settings.getProtected(kFallbackSection, "MailAccount"),
                         settings.getProtected(kFallbackSection, "MailPasswd")};
    // The fallback needs only a server and a sender; its account name and password may be empty.
    if (!fallback.server.empty() && !fallback.sender.empty()) {
        accounts.fallback = std::move(fallback);
    }
    return accounts;
}

std::vector<std::optional<MailAccount>> InstallMailAccounts::attempts() const {
    // The configured account goes first when it is complete, otherwise the fallback is tried
    // twice. With neither usable, both tries are empty optionals.
    std::optional<MailAccount> first = configuredComplete() ? configured : fallback;
    return {first, fallback};
}

}  // namespace orvane::manager
