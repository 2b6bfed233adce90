#pragma once
// What the operator types into the server dialog, before it reaches the registry: the draft of
// a new server and the dialog's checks. Lengths are counted in bytes of the wire code page,
// which is why the messages speak of half as many Korean characters. Plain functions over
// values; safe from any thread.

#include <optional>
#include <string>

#include "hosting/protocol/ServerRecord.h"

namespace orvane::hosting {

// The dialog's fields, in the order the checks visit them.
enum class ServerField {
    ServerID,
    ServerName,
    UserCount,
    StartDate,
    EndDate,
    AdminID,
    AdminPassword,
    PasswordConfirm,
    AdminName,
    Inumber,
    Telephone,
    Email,
};

struct ServerFormFailure {
    ServerField field;    // where the focus goes
    std::string message;  // UTF-8, may hold a line break
};

// Add: a new server, every field entered. Info: a registered server being modified; its
// administrator ID, password and name were never stored, so they cannot be shown again, are
// not asked for and are not checked.
enum class ServerFormMode { Add, Info };

// The first failed check of the dialog, or nothing when the fields may be saved. `today`
// decides whether the validity date lies in the past (a date of today still passes).
std::optional<ServerFormFailure> checkServerForm(ServerFormMode mode, const ServerRecord& record,
                                                 const std::string& passwordConfirmation,
                                                 const db::DbDate& today);

// A new server as the add dialog first shows it: the selected site ("ambrel" while all sites
// are shown, i.e. `site` empty), 50 users, the given port and host address, registered today
// and valid for one calendar month.
ServerRecord newServerDraft(const std::string& site, int port, const std::string& hostAddress,
                            const db::DbDate& today);

// The same day one calendar month later; a day the next month does not have becomes its last
// day (31 January -> 28 or 29 February), and December rolls into January of the next year.
db::DbDate oneMonthLater(const db::DbDate& day);

// Whether a validity date lies before `today` (dates compare by day; an empty date has passed).
bool hasExpired(const db::DbDate& endDate, const db::DbDate& today);

}  // namespace orvane::hosting
