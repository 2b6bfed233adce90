/*
 * Runs the orvane-ctl verbs against a server found by its window title on the local bus. run()
 * picks the verb, and most verbs send one request through ask(), which splits the reply into an OK
 * or error first line and key=value fields. Every verb ends in an Outcome from usage(),
 * notRunning(), failed() or done(), or one built in place, carrying an exit code, a text for
 * people and a JSON text. The message and mail-account verbs also write files the server reads,
 * log reads the server's log file from disk, and member is handed to changeMember().
 */
#include "ServerControl.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <map>
#include <set>
#include <sstream>

#include "LogTail.h"
#include "MemberChange.h"
#include "common/AdminMailAccount.h"
#include "common/CodePage.h"
#include "common/JsonText.h"
#include "common/NumberText.h"
#include "common/Paths.h"
#include "common/platform/BusMessages.h"
#include "common/platform/LocalBus.h"

namespace orvane::tools {
namespace {

constexpr const char* kAllMsgFile = "Brel_AllMsg.txt";

// Status fields that are numbers in JSON.
const std::set<std::string> kNumericFields = {
    "pid", "port", "planned_users", "connections", "logged_in", "started", "metrics_port"};

// Writes the file whole or not at all: the server may read it at any moment.
bool writeWhole(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) {
            return false;
        }
    }
    // The stream was closed at the end of the block above, before the rename. A failed flush
    // returns before any rename, which leaves file unchanged.
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace

std::string ServerControl::Answer::field(const std::string& name) const {
    // The first field with that name wins; an absent field and an empty value both give an empty
    // string.
    for (const auto& [n, v] : fields) {
        if (n == name) {
            return v;
        }
    }
    return {};
}

Outcome ServerControl::run(std::istream& in, const LineOut& lineOut, const Stopped& stopped) {
    const std::string& v = options_.verb;
    // Each lambda captures in, lineOut and stopped by reference and runs only when its verb is
    // chosen, so only that verb reads standard input or streams lines.
    const std::map<std::string, std::function<Outcome()>> verbs = {
        {"status", [&] { return status(); }},
        {"online", [&] { return online(); }},
        {"message", [&] { return message(); }},
        {"reload-chart",
         [&] { return simple("RELOAD_CHART", "the organisation chart was reloaded"); }},
        {"reload-settings", [&] { return simple("RELOAD_SETTINGS", "the settings were re-read"); }},
        {"port", [&] { return port(); }},
        {"mail-account", [&] { return mailAccount(in); }},
        {"log", [&] { return log(lineOut, stopped); }},
        {"member", [&] { return changeMember(options_, in); }},
    };
    auto verb = verbs.find(v);
    return verb == verbs.end() ? usage("unknown command: " + v) : verb->second();
}

std::optional<ServerControl::Answer> ServerControl::ask(const std::string& request) const {
    std::optional<std::string> text =
        LocalBus::query(options_.windowTitle(), request, options_.timeout);
    // Callers treat no reply at all as a server that is not running.
    if (!text) {
        return std::nullopt;
    }
    Answer a;
    std::size_t nl = text->find('\n');
    std::string first = text->substr(0, nl);
    a.ok = first == "OK";
    if (!a.ok) {
        // An "ERROR reason" line yields just the reason; any other first line is kept whole.
        a.error = first.rfind("ERROR ", 0) == 0 ? first.substr(6) : first;
    }
    // A reply without a newline has only the status line and no fields.
    std::size_t at = nl == std::string::npos ? text->size() : nl + 1;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) {
            end = text->size();
        }
        std::string line = text->substr(at, end - at);
        a.lines.push_back(line);
        // Splits at the first '=': "name=a=b" gives name and "a=b". Lines without '=' are kept
        // only in lines.
        if (std::size_t eq = line.find('='); eq != std::string::npos) {
            a.fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        // A trailing "\n" ends the loop without adding an empty line.
        at = end + 1;
    }
    return a;
}

Outcome ServerControl::status() {
    std::optional<Answer> a = ask("STATUS");
    if (!a) {
        return notRunning();
    }
    if (!a->ok) {
        return failed(a->error);
    }
    JsonObject json;
    json.addBool("ok", true).addBool("running", true);
    std::string text = options_.identity() + " is running\n";
    for (const auto& [name, value] : a->fields) {
        // Listed fields go into the JSON as bare numbers, but an empty one is written as a quoted
        // empty string.
        bool numeric = kNumericFields.count(name) != 0 && !value.empty();
        json.add(name, numeric ? value : jsonString(value));
        text += "  " + name + ": " + value + "\n";
    }
    return {kExitOk, text, json.text()};
}

Outcome ServerControl::online() {
    std::optional<Answer> a = ask("ONLINE");
    if (!a) {
        return notRunning();
    }
    if (!a->ok) {
        return failed(a->error);
    }
    std::string text;
    std::string users;
    for (const std::string& line : a->lines) {
        std::size_t tab = line.find('\t');
        // Each line is "user<TAB>address"; a line without a tab gives an empty address.
        std::string user = line.substr(0, tab);
        std::string address = tab == std::string::npos ? "" : line.substr(tab + 1);
        text += user + "\t" + address + "\n";
        users += (users.empty() ? "" : ",") +
                 JsonObject().addString("user", user).addString("address", address).text();
    }
    JsonObject json;
    // count is the number of reply lines, including any empty ones.
    json.addBool("ok", true).add("count", std::to_string(a->lines.size()));
    json.add("users", "[" + users + "]");
    return {kExitOk, text, json.text()};
}

Outcome ServerControl::message() {
    std::string text;
    const std::vector<std::string>& args = options_.args;
    // Accepts exactly "--file FILE", or exactly one argument that does not start with "--";
    // anything else is a usage error.
    if (args.size() == 2 && args[0] == "--file") {
        std::ifstream in(args[1], std::ios::binary);
        if (!in) {
            return failed("cannot read " + args[1]);
        }
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    } else if (args.size() == 1 && args[0].rfind("--", 0) != 0) {
        text = args[0];
    } else {
        return usage("message TEXT, or message --file FILE (UTF-8)");
    }
    // STATUS supplies data_folder, where the message file has to be in place before the bus
    // message is sent.
    std::optional<Answer> a = ask("STATUS");
    if (!a) {
        return notRunning();
    }
    std::filesystem::path file = std::filesystem::path(a->field("data_folder")) / kAllMsgFile;
    // The text is converted from UTF-8 to the wire code page and written through writeWhole(), so
    // the file is replaced only as a whole.
    if (!writeWhole(file, CodePage::toWire(text))) {
        return failed("cannot write " + file.string());
    }
    if (!LocalBus::send(options_.windowTitle(), std::string(bus::kAspServerAllMsg),
                        options_.timeout)) {
        return notRunning();
    }
    return done("the operator message was sent");
}

Outcome ServerControl::simple(const std::string& request, const std::string& doneText) {
    // These requests take no arguments, so any argument is rejected before the server is asked.
    if (!options_.args.empty()) {
        return usage(options_.verb + " takes no arguments");
    }
    std::optional<Answer> a = ask(request);
    if (!a) {
        return notRunning();
    }
    return a->ok ? done(doneText) : failed(a->error);
}

Outcome ServerControl::port() {
    std::uint16_t port = 0;
    // Ports are 1 to 65535; 0, a missing port or an extra argument is rejected.
    if (options_.args.size() != 1 || !parseNumber(options_.args[0], 1, 65535, port)) {
        return usage("port N, with N 1-65535");
    }
    std::optional<Answer> a = ask("PORT " + std::to_string(port));
    if (!a) {
        return notRunning();
    }
    return a->ok ? done("the server listens on port " + std::to_string(port)) : failed(a->error);
}

Outcome ServerControl::mailAccount(std::istream& in) {
    std::optional<std::string> email, server, account, password;
    const std::vector<std::string>& args = options_.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Takes no value: the password is the first line of in, without a trailing "\r".
        if (args[i] == "--password-stdin") {
            std::string line;
            std::getline(in, line);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            password = line;
            continue;
        }
        // Every other option needs a value after it.
        if (i + 1 >= args.size()) {
            return usage(args[i] + " needs a value");
        }
        if (args[i] == "--email") {
            email = args[++i];
        } else if (args[i] == "--mail-server") {
            server = args[++i];
        } else if (args[i] == "--account") {
            account = args[++i];
        } else {
            return usage("unknown option: " + args[i] +
                         " (a password is read with --password-stdin)");
        }
    }
    if (!email) {
        return usage(
            "mail-account --email ADDRESS [--mail-server HOST] [--account NAME] "
            "[--password-stdin]");
    }
    // The account lives in the settings of the running server, wherever this tool was started.
    std::optional<Answer> status = ask("STATUS");
    // XDG_CONFIG_HOME is set for the whole process, before load() and save(), only when the server
    // answers STATUS with a config_folder; otherwise they run with the tool's own environment.
    if (status && !status->field("config_folder").empty()) {
        ::setenv("XDG_CONFIG_HOME", status->field("config_folder").c_str(), 1);
    }
    AdminMailAccount mail;
    mail.load();
    AdminMailValues values = mail.values();
    // Options not given keep the values loaded from the settings; only the address is always
    // replaced.
    values.EmailAddress = *email;
    values.MailServer = server.value_or(values.MailServer);
    values.MailAccount = account.value_or(values.MailAccount);
    values.MailPasswd = password.value_or(values.MailPasswd);
    bool firstRun = false;
    switch (mail.save(values, &firstRun)) {
        case AdminMailAccount::SaveResult::InvalidAddress:
            return failed(std::string(AdminMailAccount::kInvalidAddressText));
        case AdminMailAccount::SaveResult::WriteFailed:
            return failed("the settings file cannot be written");
        case AdminMailAccount::SaveResult::Saved:
            break;
    }
    std::string text = "the administrator mail account was saved";
    if (firstRun) {
        text += "; the organisation-chart manager is shown from the next start on";
    }
    // A server that answered STATUS is asked to re-read its settings; when it was not running,
    // saving alone counts as success.
    if (status) {
        std::optional<Answer> reload = ask("RELOAD_SETTINGS");
        if (!reload || !reload->ok) {
            return failed(text + ", but the server did not take it: " +
                          (reload ? reload->error : "it no longer answers"));
        }
        text += " and taken by the server";
    }
    return done(text);
}

Outcome ServerControl::log(const LineOut& lineOut, const Stopped& stopped) {
    std::size_t count = 20;
    bool follow = false;
    const std::vector<std::string>& args = options_.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--follow" || args[i] == "-f") {
            follow = true;
        } else if (args[i] == "-n" && i + 1 < args.size() &&
                   parseNumber(args[i + 1], 0, 1000000, count)) {
            ++i;
        } else {
            return usage("log [-n LINES] [--follow]");
        }
    }
    std::filesystem::path file;
    // A running server names its own log file. Otherwise the newest file in the log folder
    // starting with "<site>(<server>)_" is used, by default "ambrel(veltrasoft)_".
    if (std::optional<Answer> a = ask("STATUS")) {
        file = a->field("log_file");
    } else if (auto found = LogTail::newest(dataFolder() / "Log_OrvaneServer",
                                            options_.siteId + "(" + options_.serverId + ")_")) {
        file = *found;
    } else {
        return notRunning();
    }
    std::uintmax_t end = 0;
    std::vector<std::string> lines = LogTail::lastLines(file, count, end);
    std::string text;
    std::string jsonLines;
    for (const std::string& line : lines) {
        text += line + "\n";
        jsonLines += (jsonLines.empty() ? "" : ",") + jsonString(line);
    }
    // Following streams the last lines and then every new line through lineOut, as JSON strings
    // with --json, until stopped() reports true. The Outcome then carries no text, since every
    // line has already gone out.
    if (follow) {
        for (const std::string& line : lines) {
            lineOut(options_.json ? jsonString(line) : line);
        }
        LogTail::follow(
            file, end,
            [&](const std::string& line) { lineOut(options_.json ? jsonString(line) : line); },
            stopped);
        return {kExitOk, {}, {}};
    }
    JsonObject json;
    json.addBool("ok", true).addString("file", file.string()).add("lines", "[" + jsonLines + "]");
    return {kExitOk, text, json.text()};
}

// The error text gets no trailing newline, unlike done().
Outcome ServerControl::usage(const std::string& error) const {
    return {kExitUsage, error, JsonObject().addBool("ok", false).addString("error", error).text()};
}

Outcome ServerControl::notRunning() const {
    // Unlike failed(), the JSON also carries running: false.
    std::string text = options_.identity() + " is not running";
    return {kExitNotRunning, text,
            JsonObject()
                .addBool("ok", false)
                .addBool("running", false)
                .addString("error", text)
                .text()};
}

Outcome ServerControl::failed(const std::string& error) const {
    return {kExitFailed, error, JsonObject().addBool("ok", false).addString("error", error).text()};
}

Outcome ServerControl::done(const std::string& text) const {
    return {kExitOk, text + "\n",
            JsonObject().addBool("ok", true).addString("result", text).text()};
}

}  // namespace orvane::tools
