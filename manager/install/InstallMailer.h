#pragma once
// Sends the install-notice mail of one member: prepares a copy of the launcher with the
// member's trailer (LauncherCopy), composes the mail through IMail and sends it with the first
// account, then once more with the fallback account when that fails. The copy is removed
// before send() returns, on every path.
//
// Borrows the mail object; used by one thread at a time (the mail thread), like IMail itself.

#include <filesystem>
#include <optional>
#include <string>

#include "InstallEntry.h"
#include "InstallMailAccounts.h"
#include "common/Paths.h"

namespace ketmail {
class IMail;
}

namespace orvane::manager {

// What every mail of a batch shares.
struct InstallServer {
    std::string serverName;     // from GROUPMAP_SERVER
    std::string address;        // the address a member's computer reaches this machine by
    std::string port = "9201";  // the port of the server's row (hosted servers differ)
};

class InstallMailer {
  public:
    struct Options {
        std::filesystem::path launcher = executableFolder() / "QuillSetup";
        std::filesystem::path tempRoot = std::filesystem::temp_directory_path();
        std::string webServer;  // pictures and help page of the mail body, ending in "/"
    };

    // mail: borrowed, may be null (the component could not be created: every mail fails).
    InstallMailer(ketmail::IMail* mail, Options options);

    // True when one of the tries was accepted by the SMTP server. An empty or loopback server
    // address is refused before anything is prepared.
    bool send(const InstallEntry& entry, const InstallServer& server,
              const InstallMailAccounts& accounts);
    // Why the last send failed (never a password); empty after a success.
    const std::string& lastFailure() const { return lastFailure_; }

    // The trailer text for a member, as the launcher reads it: nothing when the values do not
    // fit in the 256 bytes (or hold "|" or a control character), rather than a cut password.
    static std::optional<std::string> trailer(const InstallServer& server,
                                              const InstallEntry& entry);

    // Whether the address may go to a member: not empty, not loopback.
    static bool isReachable(const std::string& address);
    // The refusal when it may not, naming the setting to fill.
    static std::string unreachableText();

  private:
    bool tryOnce(const InstallEntry& entry, const InstallServer& server, const MailAccount& account,
                 const std::filesystem::path& attachment);

    ketmail::IMail* mail_;  // borrowed
    Options options_;
    std::string lastFailure_;
};

}  // namespace orvane::manager
