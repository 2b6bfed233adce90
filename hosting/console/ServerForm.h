#pragma once
// The server dialog's fields and their check, without widgets: the window fills a ServerForm,
// checkServerForm() says which field is wrong first and with which message (the window shows
// the message, focuses the field and selects its text). Lengths are counted in bytes of the
// wire code page, which is why the messages speak of half as many Korean characters. The
// checks the record shares with the request channel and pellmar-ctl come from ServerRules.
// Pure functions and a value type.

#include <optional>
#include <string>

#include "common/db/DbValue.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/registry/ServerRules.h"

namespace orvane::hosting {

struct ServerForm {
    std::string serverID;  // at most 20 characters, entered in add mode only
    std::string serverName;
    int userCount = 50;
    int port = 0;  // shown, not edited
    db::DbDate startDate;
    db::DbDate endDate;
    std::string ipAddr;  // shown, not edited
    std::string adminID;
    std::string adminPassword;
    std::string passwordConfirm;
    std::string adminName;
    std::string inumber;  // optional; a registered server's comes masked
    std::string telephone;
    std::string email;

    static ServerForm fromRecord(const ServerRecord& r);  // the confirmation gets the password
    ServerRecord toRecord(const std::string& siteID) const;
};

// Add: a new server, every field entered. Info: a registered server being modified; its
// administrator ID, password and name were never stored, so the info dialog cannot show them
// again, does not ask for them and does not check them.
enum class FormMode { Add, Info };

// The first failing check in the dialog's order, or nothing when all pass. `now` decides
// whether the validity date lies in the past.
std::optional<FormProblem> checkServerForm(const ServerForm& form, const db::DbDate& now,
                                           FormMode mode = FormMode::Add);

}  // namespace orvane::hosting
