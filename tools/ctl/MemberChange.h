#pragma once
// orvane-ctl's `member` verbs: adding or removing a member is one chart load through the
// hosting manager on this machine (LOAD_BEGIN, MEMBER_ADD or MEMBER_DELETE, LOAD_END), so the
// change is written in Pellmar's transaction and the running server reloads its chart exactly
// as after an edit in the organisation-chart manager.
//
//   member add USER --name NAME --group GROUPID [--email E] [--mobile M] [--position N]
//              [--may-post] [--password-stdin] [--pellmar-port N]
//   member remove USER [--pellmar-port N]
//
// The password is read from the first line of standard input, never from the command line.
// One thread.

#include <istream>

#include "CtlOptions.h"
#include "ServerControl.h"

namespace orvane::tools {

Outcome changeMember(const CtlOptions& options, std::istream& in);

}  // namespace orvane::tools
