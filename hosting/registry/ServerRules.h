#pragma once
// What a server's record must satisfy before the register takes it, in one place for the
// Pellmar window, the request channel and pellmar-ctl: keys that make one identity each
// (SITE|SERVER names the server's process, window and unit, so a '|' or a control byte in a
// key could make two servers one), and every text within its field's limit. Limits are
// counted in bytes of the wire code page, as the records carry them; a text over its limit
// is refused with the limit in the message, never cut. What the register itself must
// refuse (keys registered already, a port another server of this machine uses) is
// Registry::registrationProblem, with the messages below.
//
// Pure functions; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "hosting/protocol/ServerRecord.h"

namespace orvane::hosting {

enum class FormField {
    SiteID,
    ServerID,
    ServerName,
    UserCount,
    Port,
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

struct FormProblem {
    FormField field;
    std::string message;
};

namespace rules {

inline constexpr std::size_t kKeyLimit = 20;  // SiteID, ServerID: their 21-byte wire fields
inline constexpr std::size_t kServerNameLimit = 40;
inline constexpr std::size_t kInumberLength = 13;
inline constexpr std::size_t kTelephoneLimit = 20;
inline constexpr std::size_t kEmailLimit = 40;
inline constexpr int kUserCountLimit = 99999;  // five digits on the wire

// A key that may name a server: 1 to 20 bytes without '|', '/' or control bytes.
bool validKey(std::string_view key);

std::optional<FormProblem> checkKey(FormField field, std::string_view key);
std::optional<FormProblem> checkServerName(std::string_view name);
std::optional<FormProblem> checkUserCount(int users);
// Empty (not given), 13 bytes, or the masked form a read gave (which keeps the stored value).
std::optional<FormProblem> checkInumber(std::string_view inumber);
std::optional<FormProblem> checkEmail(std::string_view email);
std::optional<FormProblem> checkTelephone(std::string_view telephone);

// Every check of the record's own values in the dialog's order: the keys, the name, the user
// count, the resident registration number, the e-mail address and the telephone. The dates
// and the administrator fields are the dialog's own (see checkServerForm).
std::optional<FormProblem> checkServerRecord(const ServerRecord& record);

// The messages of the register's own refusals.
std::string alreadyRegistered(const std::string& siteID, const std::string& serverID);
std::string portInUse(int port);

// The resident registration number as it may be shown: its first six characters, the rest
// as '*'. A masked value never passes for a number, so storing it back keeps the stored one.
std::string maskInumber(std::string_view inumber);
bool isMaskedInumber(std::string_view inumber);

}  // namespace rules
}  // namespace orvane::hosting
