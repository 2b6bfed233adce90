/*
 * Turns orvane-load's command line into LoadOptions. The first argument must be one of the listed
 * modes, and every later argument is an option name followed by its value. Numbers are checked
 * with parseNumber against a range per option and gathered in long temporaries. They are written
 * back to the struct only after every argument has passed, so any bad input returns nothing and an
 * error text.
 */
#include "LoadOptions.h"

#include <cstdint>

#include "common/NumberText.h"

namespace orvane::tools {
const char* LoadOptions::usage() {
    return "usage: orvane-load MODE [options]\n"
           "  generate [--employees 10000] [--departments 50] [--password load1234]\n"
           "           write an organisation into OrvaneDB.db of the data folder ($ORVANE_HOME),\n"
           "           which Dbmend --create has made\n"
           "  storm    [--users 2000]    all log in at once with an outdated chart version\n"
           "  relay    [--pairs 500] [--window 16] [--seconds 5]   MEMO_COMMAND both ways\n"
           "  presence [--users 2000] [--window 16] [--seconds 5]  one user toggles its state\n"
           "  memory   [--users 10000] [--batch 200]               resident memory per user\n"
           "  offline  [--users 1000] [--memos 50]     memos to users who are not logged in\n"
           "  soak     [--users 2000] [--seconds 600] [--cycle 30] [--window 16]\n"
           "           everyone logs in, sends memos, changes state and reads notices, and logs\n"
           "           out again every --cycle seconds; the server's memory once a minute\n"
           "  webrelay [--pairs 500] [--window 16] [--seconds 5] --web-port N [--first K]\n"
           "           memos between pairs of browser-protocol sessions (users from the K-th)\n"
           "  webidle  [--users 2000] --web-port N [--first K]   memory per idle web session\n"
           "Common: --port N (9201), --site SITE|SERVER (ambrel|veltrasoft), --server-pid PID\n"
           "(CPU and memory figures), --batch N (logins under way at once), --timeout S (300,\n"
           "the bound of every phase). Users, passwords and the chart version are read from the\n"
           "database with the settings folder's key. Traffic goes to 127.0.0.1 only.\n";
}

std::optional<LoadOptions> LoadOptions::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    LoadOptions o;
    if (args.empty()) {
        error = "no mode";
        return std::nullopt;
    }
    o.mode = args[0];
    if (o.mode != "generate" && o.mode != "storm" && o.mode != "relay" && o.mode != "presence" &&
        o.mode != "memory" && o.mode != "offline" && o.mode != "soak" && o.mode != "webrelay" &&
        o.mode != "webidle") {
        error = "unknown mode " + o.mode;
        return std::nullopt;
    }
    // Starting values come from LoadOptions' own defaults; long matches what parseNumber writes.
    long pid = 0;
    long port = o.port;
    long webPort = 0;
    long first = 0;
    // values, names, lows and highs are parallel by index. For example, "--users 50" matches k =
    // 2, is checked against 1..100000, and sets values[2] = 50. Soak starts from 600 seconds
    // instead of the struct's default.
    long values[] = {o.organisation.employees,
                     o.organisation.departments,
                     o.users,
                     o.pairs,
                     o.window,
                     o.batch,
                     o.mode == "soak" ? 600 : o.seconds,
                     o.timeout,
                     o.cycle,
                     o.memos};
    const char* names[] = {"--employees", "--departments", "--users",   "--pairs", "--window",
                           "--batch",     "--seconds",     "--timeout", "--cycle", "--memos"};
    const long lows[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const long highs[] = {999999, 99, 100000, 50000, 4096, 100000, 86400, 86400, 3600, 100000};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option takes a value, so a trailing name on its own is an error.
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        bool ok = false;
        if (a == "--port") {
            ok = parseNumber(v, 1, 65535, port);
        } else if (a == "--web-port") {
            ok = parseNumber(v, 1, 65535, webPort);
        } else if (a == "--first") {
            ok = parseNumber(v, 0, 999999, first);
        } else if (a == "--server-pid") {
            ok = parseNumber(v, 1, INT32_MAX, pid);
        } else if (a == "--password") {
            o.organisation.password = v;
            ok = !v.empty();
        } else if (a == "--site") {
            std::size_t bar = v.find('|');
            ok = bar != std::string::npos && bar > 0 && bar + 1 < v.size();
            if (ok) {
                o.site = db::SiteKey{v.substr(0, bar), v.substr(bar + 1)};
            }
        } else {
            // An unknown name matches nothing and leaves ok false. A repeated option keeps its
            // last value.
            for (std::size_t k = 0; k < std::size(names); ++k) {
                if (a == names[k]) {
                    ok = parseNumber(v, lows[k], highs[k], values[k]);
                }
            }
        }
        if (!ok) {
            error = "bad option " + a + " " + v;
            return std::nullopt;
        }
    }
    o.port = static_cast<int>(port);
    o.webPort = static_cast<int>(webPort);
    o.first = static_cast<int>(first);
    // rfind at 0 tests the prefix, so webrelay and webidle both need it. webPort stays 0 only when
    // the option was not given, since its range starts at 1.
    if (o.mode.rfind("web", 0) == 0 && o.webPort == 0) {
        error = o.mode + " needs --web-port";
        return std::nullopt;
    }
    o.organisation.port = o.port;
    o.serverPid = static_cast<pid_t>(pid);
    // Every range fits in an int, so these casts keep the value.
    o.organisation.employees = static_cast<int>(values[0]);
    o.organisation.departments = static_cast<int>(values[1]);
    o.users = static_cast<int>(values[2]);
    o.pairs = static_cast<int>(values[3]);
    o.window = static_cast<int>(values[4]);
    o.batch = static_cast<int>(values[5]);
    o.seconds = static_cast<int>(values[6]);
    o.timeout = static_cast<int>(values[7]);
    o.cycle = static_cast<int>(values[8]);
    o.memos = static_cast<int>(values[9]);
    return o;
}

}  // namespace orvane::tools
