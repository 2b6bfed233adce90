#pragma once
// The verbs of pellmar-ctl, each one conversation with Pellmar over a fresh connection:
//
//   list [SITE]                      REQUEST_SERVERLIST ("ambrel" or none: every site)
//   info SITE SERVER                 REQUEST_SERVERINFO
//   add SITE SERVER NAME [--users N] [--end YYYY-MM-DD] [--telephone T] [--email E]
//       [--inumber N]                ADD_SERVER; prints the port given
//   modify SITE SERVER [--name N] [--users N] [--port N] [--end D] [--telephone T]
//       [--email E] [--inumber N]    REQUEST_SERVERINFO, then MODIFY_SERVER with the changes
//   delete SITE SERVER               DELETE_SERVER
//   start SITE SERVER                START_SERVER; prints the process id
//   stop SITE SERVER                 STOP_SERVER
//   check SITE SERVER                CHECK_SERVERRUN; prints running=1 or 0
//   start-all [SITE]                 START_ALLSERVERS, or START_SITESERVERS for one site
//   stop-later MINUTES [SITE]        STOP_ALLSERVERS_LATER, or STOP_SITESERVERS_LATER
//   notice SITE [SERVER] TEXT        SEND_ALLMSG
//   load SITE SERVER FILE            LOAD_BEGIN, the file's statements, LOAD_END
//
// Exit codes: 0 done, 1 refused or failed (the reason on standard error), 2 usage. With --json
// a failure also prints {"ok":false,"exit":N,"error":"reason"} on standard output.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace orvane::hosting {

struct CtlTarget {
    std::string host = "127.0.0.1";
    std::uint16_t port = 9601;
    bool json = false;
    // Longer than Pellmar waits for a server to serve or to end (30 s), so its answer comes.
    std::chrono::milliseconds timeout{45000};
};

// The usage text (for --help).
const char* ctlUsage();

// Runs one verb with its arguments; the exit code.
int runCtlCommand(const CtlTarget& target, const std::vector<std::string>& words, std::ostream& out,
                  std::ostream& err);

}  // namespace orvane::hosting
