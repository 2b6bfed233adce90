#include "MemberChange.h"

#include <map>
#include <optional>
#include <set>

#include "common/JsonText.h"
#include "common/NumberText.h"
#include "hosting/client/HostingClient.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/Packet.h"

namespace orvane::tools {
namespace {

constexpr std::uint16_t kPellmarPort = 9601;

// Success text gets a trailing newline and goes under "result" in the JSON; any other code puts
// the text under "error".
Outcome result(int code, const std::string& text) {
    JsonObject json;
    json.addBool("ok", code == kExitOk).addString(code == kExitOk ? "result" : "error", text);
    return {code, code == kExitOk ? text + "\n" : text, json.text()};
}

// Appends both command forms to the message, so a bad call shows the syntax.
Outcome usage(const std::string& text) {
    return result(kExitUsage,
                  text +
                      "\nmember add USER --name NAME --group GROUPID [--email E] [--mobile M] "
                      "[--position N] [--may-post] [--password-stdin] [--pellmar-port N]\n"
                      "member remove USER [--pellmar-port N]");
}

struct MemberArgs {
    std::string verb;
    hosting::MemberRecord record;
    std::uint16_t pellmarPort = kPellmarPort;
};

std::optional<MemberArgs> parse(const std::vector<std::string>& args, std::istream& in,
                                std::string& error) {
    // args[0] is the verb and args[1] the user, so a user is always required.
    if (args.size() < 2 || (args[0] != "add" && args[0] != "remove")) {
        error = "member add|remove USER ...";
        return std::nullopt;
    }
    MemberArgs m;
    m.verb = args[0];
    m.record.userID = args[1];
    const std::set<std::string> addOnly = {
        "--name", "--group", "--email", "--mobile", "--position", "--may-post", "--password-stdin"};
    std::map<std::string, std::string> values;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // remove accepts only --pellmar-port; an add option makes it fail instead of being
        // ignored.
        if (m.verb == "remove" && addOnly.count(a) != 0) {
            error = a + " belongs to member add";
            return std::nullopt;
        }
        if (a == "--may-post") {
            m.record.writePublicMsg = 1;
        } else if (a == "--password-stdin") {
            // Reads one line from in and drops a trailing "\r"; an empty input leaves the password
            // empty.
            std::getline(in, m.record.passwd);
            if (!m.record.passwd.empty() && m.record.passwd.back() == '\r') {
                m.record.passwd.pop_back();
            }
        } else if (addOnly.count(a) != 0 || a == "--pellmar-port") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            // A repeated option keeps its last value.
            values[a] = args[++i];
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    if (values.count("--pellmar-port") != 0 &&
        !parseNumber(values["--pellmar-port"], 1, 65535, m.pellmarPort)) {
        error = "--pellmar-port needs a port number";
        return std::nullopt;
    }
    // values[...] on a missing key yields an empty string, so an absent --email or --mobile stays
    // empty.
    if (m.verb == "add") {
        m.record.userName = values["--name"];
        m.record.groupID = values["--group"];
        m.record.email = values["--email"];
        m.record.hpBp = values["--mobile"];
        if (m.record.userName.empty() || m.record.groupID.empty()) {
            error = "member add needs --name and --group";
            return std::nullopt;
        }
        // position is 0 to 2147483647; without --position the record's default stays.
        if (values.count("--position") != 0 &&
            !parseNumber(values["--position"], 0, 2147483647L, m.record.position)) {
            error = "--position needs a number";
            return std::nullopt;
        }
    }
    return m;
}

}  // namespace

Outcome changeMember(const CtlOptions& options, std::istream& in) {
    std::string error;
    std::optional<MemberArgs> m = parse(options.args, in, error);
    if (!m) {
        return usage(error);
    }
    hosting::HostingClient client;
    if (!client.connect("127.0.0.1", m->pellmarPort)) {
        return result(kExitNotRunning, "the hosting manager (Pellmar) does not answer on port " +
                                           std::to_string(m->pellmarPort));
    }
    using hosting::HostingHeader;
    std::uint8_t command = m->verb == "add" ? hosting::MEMBER_ADD : hosting::MEMBER_DELETE;
    // The && chain stops at the first failed send, so no later packet goes out after an earlier
    // one failed.
    bool sent =
        client.send(
            HostingHeader::forTarget(hosting::LOAD_BEGIN, options.siteId, options.serverId)) &&
        client.send(HostingHeader::forTarget(command, options.siteId, options.serverId),
                    hosting::BODY_MEMBER, m->record.encode()) &&
        client.send(HostingHeader::forTarget(hosting::LOAD_END, options.siteId, options.serverId));
    if (!sent) {
        return result(kExitFailed, "the hosting manager closed the connection");
    }
    // Answers other than LOAD_OK and LOAD_FAILED are skipped. Each receive waits up to the timeout
    // on its own, so several such answers can stretch the total wait.
    for (;;) {
        std::optional<hosting::Packet> p = client.receive(options.timeout);
        if (!p) {
            return result(kExitFailed, client.closed()
                                           ? "the hosting manager closed the connection"
                                           : "no answer from the hosting manager in time");
        }
        if (p->command() == hosting::LOAD_OK) {
            return result(
                kExitOk, "member " + m->record.userID + (m->verb == "add" ? " added" : " removed"));
        }
        if (p->command() == hosting::LOAD_FAILED) {
            return result(kExitFailed,
                          "the hosting manager refused the change and changed nothing "
                          "(see its log)");
        }
    }
}

}  // namespace orvane::tools
