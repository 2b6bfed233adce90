#pragma once
// The checks of the add and modify dialogs, in the order the administrator meets them: the
// first failure names its message and the field the dialog empties. Lengths are counted in
// bytes of the wire code page, as the records carry them. Pure functions.

#include <optional>
#include <string>
#include <string_view>

#include "manager/editor/MemberInput.h"

namespace orvane::manager {

enum class InputField { None, Name, UserID, Password, PasswordCheck, Email, Mobile };

struct Refusal {
    const char* message;                  // one of texts::k...
    InputField clear = InputField::None;  // the field emptied (None: nothing is emptied)
};

// True when every character is an ASCII letter or digit (and there is at least one).
bool isLettersAndDigits(std::string_view text);

// The add dialog: name, then (member mode only) ID, ID characters, password match, password,
// e-mail (required).
std::optional<Refusal> checkAdd(const MemberInput& input, bool departmentMode);
// The modify dialog for a member: name, password match, password, e-mail (may be empty).
std::optional<Refusal> checkModifyMember(const MemberInput& input);
// The modify dialog for a department: a name of 1 to 100 bytes.
std::optional<Refusal> checkModifyDepartment(std::string_view name);

// The transfer limits of a dialog: the first field longer than its limit, with the limit
// (message 61716); nothing when all fit.
struct Limits {
    int name, userID, password, passwordCheck, email, mobile;
};
inline constexpr Limits kAddLimits{20, 20, 10, 10, 40, 20};
inline constexpr Limits kModifyLimits{20, 20, 20, 20, 40, 20};
struct LimitExceeded {
    InputField field;
    int limit;
};
std::optional<LimitExceeded> checkLimits(const MemberInput& input, const Limits& limits,
                                         bool nameOnly);

}  // namespace orvane::manager
