/*
 * Implements pellmar-ctl. The command words are split into a verb, positional values and `--name
 * value` options, and the verb is looked up in a table. The verb opens a Conversation, which is
 * one HostingClient connection to the target. It sends HostingHeader requests and judges the
 * answer packets by their command and body type. Results go to CtlOutput and failures to the error
 * stream, giving exit codes 0, 1 or 2. In JSON mode, the error text is collected first so that a
 * failure also prints a JSON object on standard output.
 */
#include "CtlCommand.h"

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "common/JsonText.h"
#include "common/NumberText.h"
#include "hosting/client/HostingClient.h"
#include "hosting/ctl/CtlOutput.h"
#include "hosting/ctl/StatementFile.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/protocol/SmallBodies.h"
#include "hosting/registry/ServerRules.h"

namespace orvane::hosting {

namespace {

// These are the exit codes that ctlUsage lists. kUsage is returned only for a caught UsageError.
constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// Thrown by word parsing, option checks and statement file parsing. runVerb catches it, prints the
// text and returns kUsage.
struct UsageError {
    std::string text;
};

// Translates the result byte of a RESULT_ERROR answer. Any code not listed reads "refused".
std::string resultText(std::uint8_t result) {
    switch (result) {
        case RESULT_NO_MEMORY:
            return "out of memory";
        case RESULT_DB_FAILURE:
            // Also a record the register refuses (keys taken, a port in use).
            return "database failure or no such server (Pellmar's log says why)";
        case RESULT_START_FAILED:
            return "the server could not be started or ended before serving (Pellmar's log says "
                   "why)";
        case RESULT_STOP_FAILED:
            return "the server could not be told to stop, or still runs";
        case RESULT_ALREADY_RUNNING:
            return "the server runs already";
        case RESULT_ALREADY_STOPPED:
            return "the server is not running";
        default:
            return "refused";
    }
}

// The words after the verb: positional values and --name value options.
struct Words {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    // A word starting with "--" always takes the next word as its value, even if that word starts
    // with "--" too. A repeated option keeps the last value. For example, `s v --users 10 n` gives
    // positional s, v, n and users=10.
    Words(const std::vector<std::string>& words, std::size_t from) {
        for (std::size_t i = from; i < words.size(); ++i) {
            if (words[i].starts_with("--")) {
                if (i + 1 >= words.size()) {
                    throw UsageError{words[i] + " needs a value"};
                }
                options[words[i].substr(2)] = words[i + 1];
                ++i;
            } else {
                positional.push_back(words[i]);
            }
        }
    }
    void expect(std::size_t lo, std::size_t hi, const char* usage) const {
        // The bounds are an inclusive range on the count of positional words.
        if (positional.size() < lo || positional.size() > hi) {
            throw UsageError{std::string("usage: pellmar-ctl ") + usage};
        }
    }
    void allowOptions(std::initializer_list<const char*> names) const {
        // An empty list rejects every option. runVerb does this for all verbs except add and
        // modify.
        for (const auto& [k, v] : options) {
            bool known = false;
            for (const char* n : names) {
                known = known || k == n;
            }
            if (!known) {
                throw UsageError{"unknown option --" + k};
            }
        }
    }
};

class Conversation {
  public:
    Conversation(const CtlTarget& target, std::ostream& out, std::ostream& err)
        : target_(target), print_(out, target.json), err_(err) {}

    bool open() {
        // Connects to the target's host and port. The verbs call this before their first send,
        // except info, which reuses a connection that is already open.
        if (!client_.connect(target_.host, target_.port)) {
            err_ << "pellmar-ctl: cannot connect to " << target_.host << ":" << target_.port
                 << "\n";
            return false;
        }
        return true;
    }
    HostingClient& client() { return client_; }
    CtlOutput& print() { return print_; }

    // The next packet; nothing (reported) when none comes.
    std::optional<Packet> next() {
        // Waits at most the target's timeout. A closed connection and a timeout are reported with
        // different texts.
        std::optional<Packet> p = client_.receive(target_.timeout);
        if (!p) {
            err_ << "pellmar-ctl: "
                 << (client_.closed() ? "Pellmar closed the connection" : "no answer in time")
                 << "\n";
        }
        return p;
    }
    int refused(const Packet& p) {
        // A two-byte RESULT_ERROR body holds the refused command and its result code. Any other
        // packet is reported by its command name alone. Either way the verb fails with kFailed.
        if (p.command() == RESULT_ERROR && p.body.size() == 2) {
            err_ << "pellmar-ctl: " << hostingCommandName(static_cast<std::uint8_t>(p.body[0]))
                 << ": " << resultText(static_cast<std::uint8_t>(p.body[1])) << "\n";
        } else {
            err_ << "pellmar-ctl: unexpected answer " << hostingCommandName(p.command()) << "\n";
        }
        return kFailed;
    }
    // Sends a request and expects its echo.
    int echoed(const HostingHeader& h, std::uint8_t type = kNoBody, std::string_view body = {}) {
        // The request succeeds only when the first answer carries the same command. That answer is
        // printed as "done" with the command's name.
        if (!open() || !client_.send(h, type, body)) {
            return kFailed;
        }
        std::optional<Packet> p = next();
        if (!p) {
            return kFailed;
        }
        if (p->command() != h.command()) {
            return refused(*p);
        }
        print_.fields({{"done", std::string(hostingCommandName(h.command()))}});
        return kDone;
    }
    std::ostream& err() { return err_; }

  private:
    const CtlTarget& target_;
    HostingClient client_;
    CtlOutput print_;
    std::ostream& err_;
};

db::DbDate dateOption(const std::string& text) {
    // An empty result from dateFromWire means the text did not parse. That is a usage error with
    // exit code 2, not a failure.
    db::DbDate d = dateFromWire(text);
    if (d.empty()) {
        throw UsageError{"a date is YYYY-MM-DD: " + text};
    }
    return d;
}

int numberOption(const std::string& text, long lo, long hi) {
    int value = 0;
    // parseNumber gets the inclusive range lo..hi. Out-of-range or non-numeric text becomes a
    // usage error.
    if (!parseNumber(text, lo, hi, value)) {
        throw UsageError{"not a number in " + std::to_string(lo) + "-" + std::to_string(hi) + ": " +
                         text};
    }
    return value;
}

void applyOptions(ServerRecord& r, const Words& w) {
    // add and modify accept the same set of options, including port. Each option sets exactly one
    // field, and fields with no option keep their prior value.
    w.allowOptions({"name", "users", "end", "start", "telephone", "email", "inumber", "port"});
    for (const auto& [name, value] : w.options) {
        if (name == "name") {
            r.serverName = value;
        } else if (name == "users") {
            r.userCount = numberOption(value, 0, 99999);
        } else if (name == "port") {
            r.port = numberOption(value, 1, 65535);
        } else if (name == "end") {
            r.endDate = dateOption(value);
        } else if (name == "start") {
            r.startDate = dateOption(value);
        } else if (name == "telephone") {
            r.telephone = value;
        } else if (name == "email") {
            r.email = value;
        } else if (name == "inumber") {
            r.inumber = value;
        }
    }
}

// The record's own rules, checked before it is sent: the wire's fields would cut a text
// over its limit, and the register would refuse the rest.
bool acceptable(Conversation& c, const ServerRecord& r) {
    // The first rule the record breaks is printed, and nothing is sent.
    if (std::optional<FormProblem> p = rules::checkServerRecord(r)) {
        c.err() << "pellmar-ctl: " << p->message << "\n";
        return false;
    }
    return true;
}

int list(Conversation& c, const Words& w) {
    w.expect(0, 1, "list [SITE]");
    // With no site given, the request goes to "ambrel".
    std::string site = w.positional.empty() ? "ambrel" : w.positional[0];
    if (!c.open() || !c.client().send(HostingHeader::forTarget(REQUEST_SERVERLIST, site, ""))) {
        return kFailed;
    }
    // LIST_BEGIN is skipped, records are printed as they arrive, and LIST_END ends with success.
    // Any other packet is a refusal. If no packet comes before LIST_END, the result is kFailed.
    while (std::optional<Packet> p = c.next()) {
        if (p->command() == LIST_END) {
            return kDone;
        }
        if (p->command() == SERVER_RECORD && p->bodyType() == BODY_SERVER) {
            c.print().server(ServerRecord::decode(p->body));
        } else if (p->command() != LIST_BEGIN) {
            return c.refused(*p);
        }
    }
    return kFailed;
}

std::optional<ServerRecord> info(Conversation& c, const std::string& site,
                                 const std::string& server) {
    // Opens only when not connected yet. This lets modify fetch the record before sending its
    // change.
    if (!c.client().connected() && !c.open()) {
        return std::nullopt;
    }
    if (!c.client().send(HostingHeader::forTarget(REQUEST_SERVERINFO, site, server))) {
        return std::nullopt;
    }
    std::optional<Packet> p = c.next();
    if (!p) {
        return std::nullopt;
    }
    // A success needs the same command with a server body. Anything else is reported and yields
    // nothing.
    if (p->command() != REQUEST_SERVERINFO || p->bodyType() != BODY_SERVER) {
        c.refused(*p);
        return std::nullopt;
    }
    return ServerRecord::decode(p->body);
}

int add(Conversation& c, const Words& w) {
    w.expect(3, 3,
             "add SITE SERVER NAME [--users N] [--end YYYY-MM-DD] [--telephone T] "
             "[--email E] [--inumber N]");
    ServerRecord r;
    r.siteID = w.positional[0];
    r.serverID = w.positional[1];
    r.serverName = w.positional[2];
    // Defaults that options may override: 50 users, today as start date, and an end date one month
    // later.
    r.userCount = 50;
    r.startDate = db::DbDate::now();
    // ofDay rebuilds the date from year, month and day, dropping the current time of day.
    r.startDate = db::DbDate::ofDay(r.startDate.year, r.startDate.month, r.startDate.day);
    r.endDate = oneMonthLater(r.startDate);
    applyOptions(r, w);
    if (!acceptable(c, r)) {
        return kFailed;
    }
    HostingHeader h = HostingHeader::forTarget(ADD_SERVER, r.siteID, r.serverID);
    if (!c.open() || !c.client().send(h, BODY_SERVER, r.encode())) {
        return kFailed;
    }
    std::optional<Packet> p = c.next();
    if (!p) {
        return kFailed;
    }
    if (p->command() != ADD_SERVER || p->bodyType() != BODY_SERVER) {
        return c.refused(*p);
    }
    // The port printed comes from the record Pellmar sends back, not from the one that was sent.
    ServerRecord added = ServerRecord::decode(p->body);
    c.print().fields(
        {{"site", added.siteID}, {"server", added.serverID}, {"port", std::to_string(added.port)}});
    return kDone;
}

int modify(Conversation& c, const Words& w) {
    w.expect(2, 2, "modify SITE SERVER [--name N] [--users N] [--port N] [--end D] ...");
    // Starts from the registered record, so every field without an option is sent unchanged. The
    // full record then goes out with MODIFY_SERVER.
    std::optional<ServerRecord> r = info(c, w.positional[0], w.positional[1]);
    if (!r) {
        return kFailed;
    }
    applyOptions(*r, w);
    if (!acceptable(c, *r)) {
        return kFailed;
    }
    return c.echoed(HostingHeader::forTarget(MODIFY_SERVER, r->siteID, r->serverID), BODY_SERVER,
                    r->encode());
}

int start(Conversation& c, const Words& w) {
    w.expect(2, 2, "start SITE SERVER");
    if (!c.open() || !c.client().send(HostingHeader::forTarget(START_SERVER, w.positional[0],
                                                               w.positional[1]))) {
        return kFailed;
    }
    std::optional<Packet> p = c.next();
    if (!p) {
        return kFailed;
    }
    // A started server answers START_SERVER with a server body. The PID printed is read from that
    // body.
    if (p->command() != START_SERVER || p->bodyType() != BODY_SERVER) {
        return c.refused(*p);
    }
    c.print().fields(
        {{"started", w.positional[1]}, {"pid", std::to_string(ServerRecord::decode(p->body).pid)}});
    return kDone;
}

int check(Conversation& c, const Words& w) {
    w.expect(2, 2, "check SITE SERVER");
    if (!c.open() || !c.client().send(HostingHeader::forTarget(CHECK_SERVERRUN, w.positional[0],
                                                               w.positional[1]))) {
        return kFailed;
    }
    std::optional<Packet> p = c.next();
    if (!p) {
        return kFailed;
    }
    // Any answer counts as a result. Only START_SERVER reads as running, so a refusal prints
    // running 0 with exit code 0.
    c.print().fields(
        {{"server", w.positional[1]}, {"running", p->command() == START_SERVER ? "1" : "0"}});
    return kDone;
}

int stopLater(Conversation& c, const Words& w) {
    w.expect(1, 2, "stop-later MINUTES [SITE]");
    // Minutes run from 0 to 24 * 60. A second word sends the site form of the request; otherwise
    // the all-servers form goes to "ambrel". The minutes travel as the header's text argument.
    int minutes = numberOption(w.positional[0], 0, 24 * 60);
    bool oneSite = w.positional.size() == 2;
    HostingHeader h =
        HostingHeader::forTarget(oneSite ? STOP_SITESERVERS_LATER : STOP_ALLSERVERS_LATER,
                                 oneSite ? w.positional[1] : std::string("ambrel"), "");
    h.setArgument(std::to_string(minutes));
    return c.echoed(h);
}

int notice(Conversation& c, const Words& w) {
    w.expect(2, 3, "notice SITE [SERVER] TEXT");
    // With three words, the middle one is the server and the last is the text. With two, the
    // server is empty.
    std::string server = w.positional.size() == 3 ? w.positional[1] : std::string();
    HostingHeader h = HostingHeader::forTarget(SEND_ALLMSG, w.positional[0], server);
    if (!c.open() || !c.client().send(h, BODY_NOTICE, encodeNotice(w.positional.back()))) {
        return kFailed;
    }
    // SEND_ALLMSG has no answer; the connection's commands run in order, so the answer to a
    // check sent after it means the notice has been handled.
    if (!c.client().send(HostingHeader::forTarget(CHECK_SERVERRUN, w.positional[0], server)) ||
        !c.next()) {
        return kFailed;
    }
    c.print().fields({{"done", "SEND_ALLMSG"}});
    return kDone;
}

int load(Conversation& c, const Words& w) {
    w.expect(3, 3, "load SITE SERVER FILE");
    // A file that cannot be opened fails with exit code 1, but a statement the file cannot be
    // parsed into is a usage error with exit code 2.
    std::ifstream in(w.positional[2]);
    if (!in) {
        c.err() << "pellmar-ctl: cannot read " << w.positional[2] << "\n";
        return kFailed;
    }
    std::string error;
    auto statements = readStatements(in, w.positional[0], w.positional[1], error);
    if (!statements) {
        throw UsageError{w.positional[2] + ": " + error};
    }
    HostingClient& client = c.client();
    if (!c.open() ||
        !client.send(HostingHeader::forTarget(LOAD_BEGIN, w.positional[0], w.positional[1]))) {
        return kFailed;
    }
    // All statements go out between LOAD_BEGIN and LOAD_END with no answer in between. The single
    // answer after LOAD_END decides the result.
    for (const std::string& s : *statements) {
        if (!client.send(s)) {
            return kFailed;
        }
    }
    if (!client.send(HostingHeader::forTarget(LOAD_END, w.positional[0], w.positional[1]))) {
        return kFailed;
    }
    std::optional<Packet> p = c.next();
    if (!p) {
        return kFailed;
    }
    if (p->command() != LOAD_OK) {
        c.err() << "pellmar-ctl: the load failed and changed nothing (see Pellmar's log)\n";
        return kFailed;
    }
    // The count printed is the number of statements sent.
    c.print().fields({{"loaded", std::to_string(statements->size())}});
    return kDone;
}

int infoVerb(Conversation& c, const Words& w) {
    w.expect(2, 2, "info SITE SERVER");
    std::optional<ServerRecord> r = info(c, w.positional[0], w.positional[1]);
    if (r) {
        c.print().server(*r);
    }
    return r ? kDone : kFailed;
}

int startAll(Conversation& c, const Words& w) {
    w.expect(0, 1, "start-all [SITE]");
    // No site means START_ALLSERVERS to "ambrel". A site means START_SITESERVERS for that site
    // only.
    if (w.positional.empty()) {
        return c.echoed(HostingHeader::forTarget(START_ALLSERVERS, "ambrel", ""));
    }
    return c.echoed(HostingHeader::forTarget(START_SITESERVERS, w.positional[0], ""));
}

int targetVerb(Conversation& c, const Words& w, std::uint8_t command, const char* usage) {
    // Shared by delete and stop: two positional words, then a request that must be echoed.
    w.expect(2, 2, usage);
    return c.echoed(HostingHeader::forTarget(command, w.positional[0], w.positional[1]));
}

}  // namespace

const char* ctlUsage() {
    return "usage: pellmar-ctl [--host H] [--port 9601] [--json] [--timeout MS] VERB ...\n"
           "  list [SITE]\n"
           "  info SITE SERVER\n"
           "  add SITE SERVER NAME [--users N] [--end YYYY-MM-DD] [--telephone T] [--email E]\n"
           "      [--inumber N]\n"
           "  modify SITE SERVER [--name N] [--users N] [--port N] [--end D] [--start D]\n"
           "      [--telephone T] [--email E] [--inumber N]\n"
           "  delete SITE SERVER\n"
           "  start SITE SERVER | stop SITE SERVER | check SITE SERVER\n"
           "  start-all [SITE]\n"
           "  stop-later MINUTES [SITE]\n"
           "  notice SITE [SERVER] TEXT\n"
           "  load SITE SERVER FILE\n"
           "exit codes: 0 done, 1 refused or failed, 2 usage\n";
}

namespace {

int runVerb(const CtlTarget& target, const std::vector<std::string>& words, std::ostream& out,
            std::ostream& err) {
    try {
        // The words are parsed and options are rejected before the verb is looked up. An unknown
        // verb given a `--` option therefore reports the option first. Building the Conversation
        // does not connect.
        if (words.empty()) {
            throw UsageError{
                "a verb is needed: list info add modify delete start stop check "
                "start-all stop-later notice load"};
        }
        const std::string& verb = words[0];
        Words w(words, 1);
        Conversation c(target, out, err);
        if (verb != "add" && verb != "modify") {
            w.allowOptions({});
        }
        using Verb = std::function<int(Conversation&, const Words&)>;
        // Each verb runs with the same Conversation and Words. delete and stop reuse targetVerb
        // with their own command and usage text.
        const std::map<std::string, Verb> verbs{
            {"list", list},
            {"info", infoVerb},
            {"add", add},
            {"modify", modify},
            {"delete",
             [](Conversation& conversation, const Words& v) {
                 return targetVerb(conversation, v, DELETE_SERVER, "delete SITE SERVER");
             }},
            {"start", start},
            {"stop",
             [](Conversation& conversation, const Words& v) {
                 return targetVerb(conversation, v, STOP_SERVER, "stop SITE SERVER");
             }},
            {"check", check},
            {"start-all", startAll},
            {"stop-later", stopLater},
            {"notice", notice},
            {"load", load},
        };
        auto found = verbs.find(verb);
        if (found != verbs.end()) {
            return found->second(c, w);
        }
        throw UsageError{"unknown verb " + verb};
    } catch (const UsageError& e) {
        err << "pellmar-ctl: " << e.text << "\n";
        return kUsage;
    }
}

// The reasons written to standard error, without the program's prefix, as one text.
std::string reasonText(std::string text) {
    // Joins the non-empty lines with "; " after dropping the 13-character "pellmar-ctl: " prefix.
    // For example, "pellmar-ctl: a\npellmar-ctl: b\n" gives "a; b".
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.starts_with("pellmar-ctl: ")) {
            line.erase(0, 13);
        }
        if (!line.empty()) {
            out += (out.empty() ? "" : "; ") + line;
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

}  // namespace

int runCtlCommand(const CtlTarget& target, const std::vector<std::string>& words, std::ostream& out,
                  std::ostream& err) {
    if (!target.json) {
        return runVerb(target, words, out, err);
    }
    // With --json a failure prints its object too, so a script reading standard output
    // always gets one: {"ok":false,"exit":N,"error":"..."}.
    std::ostringstream reasons;
    // Error text is held back so it can both reach `err` and become the JSON "error" field.
    // Successful runs print only what the verb printed.
    int code = runVerb(target, words, out, reasons);
    err << reasons.str();
    if (code != kDone) {
        out << "{\"ok\":false,\"exit\":" << code
            << ",\"error\":" << jsonString(reasonText(reasons.str())) << "}\n";
    }
    return code;
}

}  // namespace orvane::hosting
